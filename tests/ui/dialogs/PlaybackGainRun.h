#pragma once

#include <future>
#include <memory>
#include <optional>

#include "platform/ui/Messages.h"
#include "tests/support/UiHarness.h"
#include "ui/dialogs/gain/CPlaybackAmplifierSimpleDlg.h"
#include "ui/kit/thread/UiThread.h"

class CClient;

namespace BUDDY_ {
class CItem;
}

namespace test {

// The playback gain dialog run modally on the harness's UI thread over an owner window of its own; one the test left
// open is cancelled and every window is gone when the run goes.
class PlaybackGainRun {
public:
    explicit PlaybackGainRun(UiHarness& ui);
    ~PlaybackGainRun();
    PlaybackGainRun(const PlaybackGainRun&) = delete;
    PlaybackGainRun& operator=(const PlaybackGainRun&) = delete;

    // Starts the dialog for `contact` over `client`; its window.
    plat::HWND Open(CClient* client, const std::shared_ptr<BUDDY_::CItem>& contact);
    // What the dialog ended with; 0 while it still runs.
    plat::INT_PTR Result();
    // Touched on the UI thread only.
    CPlaybackAmplifierSimpleDlg& Dialog() { return *m_dialog; }

private:
    UiHarness& m_ui;
    std::optional<kit::UiThread> m_dispatch;
    plat::HWND m_owner = nullptr;
    std::shared_ptr<CPlaybackAmplifierSimpleDlg> m_dialog;
    std::future<plat::INT_PTR> m_result;
};

}  // namespace test
