/*
 * Hands a loaded message from the reporting thread to the window's thread, checking a shared open
 * flag before the post and again before the handler runs. The other history notifications are
 * ignored.
 */
#include "ui/dialogs/gain/GainTestLoader.h"

#include <utility>

#include "ui/kit/thread/UiThread.h"

namespace dialogs {

GainTestLoader::GainTestLoader(kit::UiThread& dispatcher, plat::HWND window, Handler handler)
    : m_dispatcher(dispatcher), m_window(window), m_handler(std::make_shared<const Handler>(std::move(handler))) {}

void GainTestLoader::OnReplayReady(std::shared_ptr<MESSAGING::CMessageBase> message, bool failed) {
    if (!*m_open) {
        return;
    }
    // The post holds its own shares of flag and handler instead of `this`, so it may outlive the
    // loader.
    m_dispatcher.PostFor(m_window, [open = m_open, handler = m_handler, message = std::move(message), failed] {
        if (*open) {
            (*handler)(message, failed);
        }
    });
}

void GainTestLoader::OnItemAdded(const std::shared_ptr<CHistoryItem>& /*item*/) {}

void GainTestLoader::OnItemUpdated(const std::shared_ptr<CHistoryItem>& /*item*/) {}

void GainTestLoader::OnDeliveryStatus(const std::string& /*serverId*/, bool /*incoming*/, std::uint32_t /*status*/) {}

void GainTestLoader::OnItemsChanged(const std::shared_ptr<CHistoryItem>& /*item*/, const HistoryItemList& /*items*/) {}

}  // namespace dialogs
