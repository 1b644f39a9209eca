#pragma once

#include <array>
#include <memory>

#include "foundation/CLock.h"
#include "history/IHistoryReaderCallback.h"

// The history manager's two listener slots: each notification goes to the first slot's listener, then to the
// second's, skipping empty slots. The slots are guarded by a lock of their own and every notification is made on a
// copy of them outside it, so that a window may register or be replaced on the UI thread while the worker notifies.
class CHistoryClients : public IHistoryReaderCallback {
public:
    CHistoryClients() = default;
    CHistoryClients(const CHistoryClients&) = delete;
    CHistoryClients& operator=(const CHistoryClients&) = delete;

    void OnReplayReady(std::shared_ptr<MESSAGING::CMessageBase> message, bool failed) override;
    void OnItemAdded(const std::shared_ptr<CHistoryItem>& item) override;
    void OnItemUpdated(const std::shared_ptr<CHistoryItem>& item) override;
    void OnDeliveryStatus(const std::string& serverId, bool incoming, std::uint32_t status) override;
    void OnItemsChanged(const std::shared_ptr<CHistoryItem>& item, const HistoryItemList& items) override;
    void OnItemReadChanged(const std::shared_ptr<CHistoryItem>& item) override;

    // Nothing when the listener sits in a slot already or both are taken; else the first empty slot takes it.
    void AddClient(const std::shared_ptr<IHistoryReaderCallback>& client);
    // The first slot that holds `oldClient` or is empty, else the second on the same terms, receives `newClient`
    // (an empty one removes `oldClient`). False when neither slot was written.
    bool ReplaceClient(const std::shared_ptr<IHistoryReaderCallback>& oldClient,
                       const std::shared_ptr<IHistoryReaderCallback>& newClient);

private:
    using Slots = std::array<std::shared_ptr<IHistoryReaderCallback>, 2>;

    Slots CopySlots() const;
    template <class Call>
    void ForEachClient(const Call& call) const;

    mutable THREAD_MISC::CLock m_lock;
    Slots m_slots;
};
