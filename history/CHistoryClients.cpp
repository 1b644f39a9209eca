/*
 * Passes each history notification on to at most two registered listeners. The On... methods all
 * go through ForEachClient, which works on a copy of the slots, while AddClient and ReplaceClient
 * change the slots themselves under m_lock.
 */
#include "history/CHistoryClients.h"

#include <algorithm>

// The copied shared pointers keep the listeners alive during the calls. A listener replaced
// meanwhile can therefore still receive the notification under way.
CHistoryClients::Slots CHistoryClients::CopySlots() const {
    THREAD_MISC::CGuard guard(m_lock);
    return m_slots;
}

template <class Call>
void CHistoryClients::ForEachClient(const Call& call) const {
    for (const auto& client : CopySlots()) {
        if (client) {
            call(*client);
        }
    }
}

void CHistoryClients::OnReplayReady(std::shared_ptr<MESSAGING::CMessageBase> message, bool failed) {
    // The message is passed by copy and not moved, because the second listener needs it too; both
    // share the same message object.
    ForEachClient([&](IHistoryReaderCallback& client) { client.OnReplayReady(message, failed); });
}

void CHistoryClients::OnItemAdded(const std::shared_ptr<CHistoryItem>& item) {
    ForEachClient([&](IHistoryReaderCallback& client) { client.OnItemAdded(item); });
}

void CHistoryClients::OnItemUpdated(const std::shared_ptr<CHistoryItem>& item) {
    ForEachClient([&](IHistoryReaderCallback& client) { client.OnItemUpdated(item); });
}

void CHistoryClients::OnDeliveryStatus(const std::string& serverId, bool incoming, std::uint32_t status) {
    ForEachClient([&](IHistoryReaderCallback& client) { client.OnDeliveryStatus(serverId, incoming, status); });
}

void CHistoryClients::OnItemsChanged(const std::shared_ptr<CHistoryItem>& item, const HistoryItemList& items) {
    ForEachClient([&](IHistoryReaderCallback& client) { client.OnItemsChanged(item, items); });
}

void CHistoryClients::OnItemReadChanged(const std::shared_ptr<CHistoryItem>& item) {
    ForEachClient([&](IHistoryReaderCallback& client) { client.OnItemReadChanged(item); });
}

void CHistoryClients::AddClient(const std::shared_ptr<IHistoryReaderCallback>& client) {
    THREAD_MISC::CGuard guard(m_lock);
    if (!client || std::find(m_slots.begin(), m_slots.end(), client) != m_slots.end()) {
        return;
    }
    // With both slots taken the search finds nothing and the listener is dropped without notice to
    // the caller.
    const auto empty = std::find(m_slots.begin(), m_slots.end(), nullptr);
    if (empty != m_slots.end()) {
        *empty = client;
    }
}

bool CHistoryClients::ReplaceClient(const std::shared_ptr<IHistoryReaderCallback>& oldClient,
                                    const std::shared_ptr<IHistoryReaderCallback>& newClient) {
    // Declared before the guard, so it is destroyed after the lock is released. If it holds the
    // last reference, the listener's destructor runs outside the lock and may call back into this
    // object.
    std::shared_ptr<IHistoryReaderCallback> released;
    THREAD_MISC::CGuard guard(m_lock);
    for (auto& slot : m_slots) {
        if (!slot || slot == oldClient) {
            released = std::exchange(slot, newClient);
            return true;
        }
    }
    return false;
}
