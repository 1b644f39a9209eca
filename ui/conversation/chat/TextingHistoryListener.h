#pragma once

#include <memory>

#include "history/IHistoryReaderCallback.h"
#include "platform/ui/Messages.h"

namespace kit {
class UiThread;
}

// What the chat window hears of the history, on the UI thread: the history's notifications, each with the data it
// had when it was made.
class ITextingHistoryView {
public:
    virtual ~ITextingHistoryView() = default;

    virtual void OnReplayReady(const std::shared_ptr<MESSAGING::CMessageBase>& message, bool failed) = 0;
    virtual void OnItemAdded(const std::shared_ptr<CHistoryItem>& item) = 0;
    virtual void OnItemUpdated(const std::shared_ptr<CHistoryItem>& item) = 0;
    virtual void OnDeliveryStatus(const std::string& serverId, bool incoming, std::uint32_t status) = 0;
    // `read`: the item's read state when it changed, which a later change may have changed again.
    virtual void OnReadStateChanged(const std::shared_ptr<CHistoryItem>& item, bool read) = 0;
};

// The chat window's listener on the history manager. Every notification, with its own data, goes through the
// UI-thread dispatcher to the window, in the order it came, and runs there only while the window still exists; no
// history thread waits for the UI thread, and none is dropped. The manager's hold on the listener keeps no window
// alive. Called on the history worker and on the threads that change items; made on the UI thread.
class TextingHistoryListener : public IHistoryReaderCallback {
public:
    // `target` hears every notification on the UI thread while `window` exists; the dispatcher outlives the listener.
    TextingHistoryListener(kit::UiThread& ui, plat::HWND window, std::weak_ptr<ITextingHistoryView> target);

    void OnReplayReady(std::shared_ptr<MESSAGING::CMessageBase> message, bool failed) override;
    void OnItemAdded(const std::shared_ptr<CHistoryItem>& item) override;
    void OnItemUpdated(const std::shared_ptr<CHistoryItem>& item) override;
    void OnDeliveryStatus(const std::string& serverId, bool incoming, std::uint32_t status) override;
    void OnItemsChanged(const std::shared_ptr<CHistoryItem>&, const HistoryItemList&) override {}
    void OnItemReadChanged(const std::shared_ptr<CHistoryItem>& item) override;

private:
    template <class Call>
    void Relay(Call call);

    kit::UiThread& m_ui;
    const plat::HWND m_window;
    const std::weak_ptr<ITextingHistoryView> m_target;
};
