#pragma once

#include <memory>
#include <string>

#include "tests/app/ServiceControllerFixture.h"
#include "tests/support/ScopedAudioSystems.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"
#include "ui/dialogs/options/CAdvancedOptDlg.h"
#include "ui/kit/thread/UiThread.h"

namespace test {

// The only sound system of a controller made after it is the WAV files, its playback device the file `m_played`
// (appended to as it plays); put before the controller's fixture among the bases.
class WavPlayback {
protected:
    TempFolder m_wavFolder;
    const std::filesystem::path m_played = m_wavFolder / "played.wav";

private:
    const std::string m_playedText = m_played.string();
    ScopedEnvironment m_playback{"TALVIK_PLAYBACK_WAV", m_playedText.c_str()};
    ScopedAudioSystems m_systems{{"file"}};
};

// The options window with the program's pages, modeless on this thread over alice's controller, which is signed in at
// the local service; a plain window stands in for the main window it tells of each Apply.
class OptionsServiceFixture : public ServiceControllerFixture {
protected:
    // Signs alice in and opens the window on the page `pageId`.
    void OpenOn(int pageId);
    // The window goes before the controller it calls.
    void TearDown() override;

    plat::HWND Page(int pageId) const { return m_dialog->Pages().at(pageId)->m_hWnd; }
    // Clicks the control of `window` as the dialog's user does, and lets what the click posted run.
    void Click(plat::HWND window, int id);
    // The user picks an entry of a drop-down list.
    void Choose(plat::HWND window, int id, int entry);
    void Apply() { Click(m_window, NAdvOpt::CAdvancedOptDlg::kApply); }

    std::unique_ptr<kit::UiThread> m_dispatcher;
    IHotKeyHost* m_hotKeys = nullptr;  // given to the pages, set before OpenOn
    plat::HWND m_owner = nullptr;
    std::unique_ptr<NAdvOpt::CAdvancedOptDlg> m_dialog;
    plat::HWND m_window = nullptr;
};

}  // namespace test
