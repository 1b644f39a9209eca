#pragma once

#include "contacts/BuddyListCommand.h"

// The optimistic edits of the contact list: an edit shows at once and ends when the network echoes it. Here only
// the side that receives the network's pushed edits; any thread, the manager locks itself.
class CPendingActionManager {
public:
    virtual ~CPendingActionManager() = default;

    // Ends the pending edit that `command` echoes, or applies the pushed edit to the contact list.
    virtual void ApplyServerCommand(const BUDDY_::BuddyListCommand& command) = 0;
};
