#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "history/IHistoryReaderCallback.h"
#include "platform/ui/Messages.h"

// The history window's listener on the history manager, apart from the window so that the store's "item updated"
// and the window's own operation of that name stay two things, and so that the manager's hold on it keeps no window
// alive. While the window is active every change of the store posts it `changedMessage`; a replay's answer goes to
// the handler the window set before it first registered. Called on the history worker and on the threads that
// change items; the window sets it up on the UI thread.
class HistoryListener : public IHistoryReaderCallback {
public:
    using ReplayHandler = std::function<void(std::shared_ptr<MESSAGING::CMessageBase>, bool failed)>;

    explicit HistoryListener(plat::UINT changedMessage) : m_changedMessage(changedMessage) {}

    // Before the listener is first registered.
    void SetTarget(plat::HWND window, ReplayHandler onReplay);
    void Detach() { m_window = nullptr; }
    void SetActive(bool active) { m_active = active; }
    bool IsActive() const { return m_active; }

    void OnReplayReady(std::shared_ptr<MESSAGING::CMessageBase> message, bool failed) override;
    void OnItemAdded(const std::shared_ptr<CHistoryItem>& item) override;
    void OnItemUpdated(const std::shared_ptr<CHistoryItem>& item) override;
    void OnDeliveryStatus(const std::string& serverId, bool incoming, std::uint32_t status) override;
    void OnItemsChanged(const std::shared_ptr<CHistoryItem>& item, const HistoryItemList& items) override;

private:
    void PostChanged() const;

    const plat::UINT m_changedMessage;
    ReplayHandler m_onReplay;
    std::atomic<plat::HWND> m_window = nullptr;
    std::atomic<bool> m_active = false;
};
