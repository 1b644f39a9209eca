/*
 * Passes the store's notices, which may arrive on other threads, to the history window: changes as
 * a posted message without arguments, replay answers through a handler. Once the window handle is
 * cleared, both paths do nothing.
 */
#include "ui/conversation/history/HistoryListener.h"

#include <utility>

#include "platform/ui/MessageQueue.h"

// The handler is not guarded by a lock, so it must be in place before other threads can call the
// listener.
void HistoryListener::SetTarget(plat::HWND window, ReplayHandler onReplay) {
    m_onReplay = std::move(onReplay);
    m_window = window;
}

void HistoryListener::OnReplayReady(std::shared_ptr<MESSAGING::CMessageBase> message, bool failed) {
    if (m_onReplay && m_window.load()) {
        m_onReplay(std::move(message), failed);
    }
}

void HistoryListener::OnItemAdded(const std::shared_ptr<CHistoryItem>&) {
    PostChanged();
}

void HistoryListener::OnItemUpdated(const std::shared_ptr<CHistoryItem>&) {
    PostChanged();
}

void HistoryListener::OnDeliveryStatus(const std::string&, bool, std::uint32_t) {
    PostChanged();
}

void HistoryListener::OnItemsChanged(const std::shared_ptr<CHistoryItem>&, const HistoryItemList&) {
    PostChanged();
}

// A window gone by now makes the post fail, which is all it should do.
void HistoryListener::PostChanged() const {
    // The handle is read once, so the test and the post use the same value even if Detach runs
    // between them.
    if (const plat::HWND window = m_window; window && m_active) {
        plat::PostMessage(window, m_changedMessage, 0, 0);
    }
}
