/*
 * Passes the end of a sound's playback to the UI thread: OnPlayed posts the stored callback for
 * the window, and the dispatcher checks that window just before running it.
 */
#include "ui/kit/thread/PlayEndForwarder.h"

#include <utility>

#include "audio/ISoundBufferPlayCallbackDefaultImpl.h"
#include "ui/kit/thread/UiThread.h"

namespace kit {
namespace {

class PlayEndRelay : public ISoundBufferPlayCallback {
public:
    PlayEndRelay(UiThread& ui, plat::HWND window, std::function<void()> onEnd)
        : m_ui(ui), m_window(window), m_onEnd(std::move(onEnd)) {}

    // Posts a copy, so the relay keeps its callback and can report a further end.
    void OnPlayed() override { m_ui.PostFor(m_window, m_onEnd); }

private:
    UiThread& m_ui;
    const plat::HWND m_window;
    const std::function<void()> m_onEnd;
};

}  // namespace

std::shared_ptr<ISoundBufferPlayCallbackDefaultImpl> MakePlayEndForwarder(UiThread& ui, plat::HWND window,
                                                                          std::function<void()> onEnd) {
    return std::make_shared<ISoundBufferPlayCallbackDefaultImpl>(
        std::make_shared<PlayEndRelay>(ui, window, std::move(onEnd)), true);
}

}  // namespace kit
