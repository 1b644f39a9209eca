/*
 * Turns each history notification into a call on the chat window that runs on the UI thread. The
 * overrides pack their arguments into a callable and give it to Relay, which posts it and returns
 * without waiting.
 */
#include "ui/conversation/chat/TextingHistoryListener.h"

#include <utility>

#include "history/CHistoryItem.h"
#include "ui/kit/thread/UiThread.h"

TextingHistoryListener::TextingHistoryListener(kit::UiThread& ui, plat::HWND window,
                                               std::weak_ptr<ITextingHistoryView> target)
    : m_ui(ui), m_window(window), m_target(std::move(target)) {}

template <class Call>
void TextingHistoryListener::Relay(Call call) {
    // The callable takes copies of the target and the data, not the listener itself, so it can run
    // after the listener is gone. The lock keeps the target alive for the length of the call.
    m_ui.PostFor(m_window, [target = m_target, call = std::move(call)] {
        if (const auto window = target.lock()) {
            call(*window);
        }
    });
}

void TextingHistoryListener::OnReplayReady(std::shared_ptr<MESSAGING::CMessageBase> message, bool failed) {
    Relay(
        [message = std::move(message), failed](ITextingHistoryView& window) { window.OnReplayReady(message, failed); });
}

void TextingHistoryListener::OnItemAdded(const std::shared_ptr<CHistoryItem>& item) {
    Relay([item](ITextingHistoryView& window) { window.OnItemAdded(item); });
}

void TextingHistoryListener::OnItemUpdated(const std::shared_ptr<CHistoryItem>& item) {
    Relay([item](ITextingHistoryView& window) { window.OnItemUpdated(item); });
}

void TextingHistoryListener::OnDeliveryStatus(const std::string& serverId, bool incoming, std::uint32_t status) {
    // The server id is captured by value, because the caller's string may be gone when the call
    // runs.
    Relay([serverId, incoming, status](ITextingHistoryView& window) {
        window.OnDeliveryStatus(serverId, incoming, status);
    });
}

void TextingHistoryListener::OnItemReadChanged(const std::shared_ptr<CHistoryItem>& item) {
    Relay(
        [item, read = item && item->IsRead()](ITextingHistoryView& window) { window.OnReadStateChanged(item, read); });
}
