/*
 * Reduces an item to a number for counting by a chain of tests whose order matters: availability,
 * then single contacts, then listen-only channels, and last the status code.
 */
#include "contacts/ItemIconState.h"

#include "contacts/CChannel.h"
#include "contacts/vocabulary/PresenceCodes.h"

int GetItemIconState(const std::shared_ptr<BUDDY_::CItem>& item, bool force) {
    if (!item || (!force && !item->IsAvailable())) {
        return 0;
    }
    if (!item->IsMultiUser()) {
        return item->GetOnlineCount();
    }
    const auto channel = std::dynamic_pointer_cast<BUDDY_::CChannel>(item);
    // `force` lifts only the availability test; a listen-only channel still gives 0. Without
    // settings the channel is judged by status alone.
    if (channel && channel->HasSettings() && channel->IsListenOnly()) {
        return 0;
    }
    const auto buddy = std::dynamic_pointer_cast<BUDDY_::CBuddy>(item);
    // A multi-user item that is no CBuddy goes through the test below with code 0.
    const int code = buddy ? buddy->GetStatusCode() : 0;
    return code == BUDDY_::kStatusOffline || code == BUDDY_::kStatusConnecting || code == BUDDY_::kStatusOutside ? 0
                                                                                                                 : 1;
}
