#pragma once

#include <memory>
#include <string>

#include "contacts/CPendingAction.h"

// The user's addition of a contact or channel, which the contacts window has put into the list already.
class CInsertAction : public CPendingAction {
public:
    using CPendingAction::CPendingAction;

    // The add-contact request: a channel's with its password hash, a contact's without an invitation.
    std::shared_ptr<CNetworkJob> BuildRequest(std::unique_ptr<IConsequence> callback) override;
    // Takes the item out of the list again.
    void Revert() override;
    std::wstring ErrorText() override;
    bool IsEcho(const BUDDY_::BuddyListCommand& command) override;
};
