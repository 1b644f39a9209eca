/*
 * Keeps one subscription record per channel key in a map under the list's lock, so a writer swaps
 * a whole record and a reader keeps the one it was handed.
 */
#include "contacts/CBuddyList.h"
#include "contacts/CPremiumChannelSubscription.h"

// The list's records of free subscriptions to premium channels and the stamp of pushed changes.

namespace BUDDY_ {

void CBuddyList::SetListTimestamp(std::int64_t timestamp) {
    THREAD_MISC::CGuard guard(m_lock);
    m_listTimestamp = timestamp;
}

// `subscription` must not be null, since its channel is read at once. A later record for the same
// key replaces the earlier one.
void CBuddyList::SetSubscriptionExpiration(const std::shared_ptr<const CPremiumChannelSubscription>& subscription) {
    const std::string key = CItem::MakeChannelKey(subscription->channel);
    THREAD_MISC::CGuard guard(m_lock);
    m_subscriptions[key] = subscription;
}

void CBuddyList::RemoveSubscriptionExpiration(const std::wstring& channel) {
    const std::string key = CItem::MakeChannelKey(channel);
    THREAD_MISC::CGuard guard(m_lock);
    m_subscriptions.erase(key);
}

std::shared_ptr<const CPremiumChannelSubscription> CBuddyList::GetSubscriptionExpiration(
    const std::wstring& channel) const {
    const std::string key = CItem::MakeChannelKey(channel);
    THREAD_MISC::CGuard guard(m_lock);
    const auto found = m_subscriptions.find(key);
    return found == m_subscriptions.end() ? nullptr : found->second;
}

}  // namespace BUDDY_
