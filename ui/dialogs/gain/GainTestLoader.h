#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "history/IHistoryReaderCallback.h"
#include "platform/ui/Messages.h"

namespace kit {
class UiThread;
}

namespace dialogs {

// The history's answers to a window's requests to load a stored message, told on the history worker: each is
// posted to the UI thread with the message it carries, and runs there only while the window exists and the loader
// is open, so that the worker never writes the window's state and nothing follows the window's end.
class GainTestLoader : public IHistoryReaderCallback {
public:
    using Handler = std::function<void(const std::shared_ptr<MESSAGING::CMessageBase>& message, bool failed)>;

    // `dispatcher` must outlive the loader's posts; `handler` runs on the UI thread.
    GainTestLoader(kit::UiThread& dispatcher, plat::HWND window, Handler handler);

    void OnReplayReady(std::shared_ptr<MESSAGING::CMessageBase> message, bool failed) override;
    void OnItemAdded(const std::shared_ptr<CHistoryItem>& item) override;
    void OnItemUpdated(const std::shared_ptr<CHistoryItem>& item) override;
    void OnDeliveryStatus(const std::string& serverId, bool incoming, std::uint32_t status) override;
    void OnItemsChanged(const std::shared_ptr<CHistoryItem>& item, const HistoryItemList& items) override;

    // On the UI thread: answers still on their way are dropped.
    void Close() { *m_open = false; }

private:
    kit::UiThread& m_dispatcher;
    const plat::HWND m_window;
    const std::shared_ptr<const Handler> m_handler;
    std::shared_ptr<std::atomic<bool>> m_open = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace dialogs
