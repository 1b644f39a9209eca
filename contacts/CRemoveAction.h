#pragma once

#include <memory>
#include <string>

#include "contacts/CPendingAction.h"

// The user's removal of a contact or channel, taken out of the list already.
class CRemoveAction : public CPendingAction {
public:
    using CPendingAction::CPendingAction;

    std::shared_ptr<CNetworkJob> BuildRequest(std::unique_ptr<IConsequence> callback) override;
    // Puts the item back into the list.
    void Revert() override;
    std::wstring ErrorText() override;
    bool IsEcho(const BUDDY_::BuddyListCommand& command) override;
};
