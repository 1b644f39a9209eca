/*
 * Checks a hot key from the options page through to its two ends: the host that installs it and
 * the settings file on disk. Injected key events are captured by the page, OK commits them, and
 * the recording host notes each call as a line of text. The fixture's window and dialog are shared
 * by the steps, so the capture must be finished before OK is clicked.
 */
#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/vocabulary/CHotKeyDataSimple.h"
#include "foundation/CUserSettingsWin32.h"
#include "platform/input/VirtualKeys.h"
#include "platform/ui/Input.h"
#include "platform/ui/Window.h"
#include "tests/support/FileBytes.h"
#include "tests/support/UiHarness.h"
#include "tests/ui/dialogs/OptionsServiceFixture.h"
#include "tests/ui/dialogs/RecordingHotKeyHost.h"
#include "ui/dialogs/options/CHotkeysDlg.h"

namespace test {
namespace {

using namespace plat;
using NAdvOpt::CAdvancedOptDlg;
using NAdvOpt::CHotkeysDlg;

constexpr int kSpeakSet = 1045;

class HotkeysServiceTest : protected WavPlayback, public OptionsServiceFixture {
protected:
    void SetUp() override {
        m_hotKeys = &m_host;
        ASSERT_NO_FATAL_FAILURE(OpenOn(CHotkeysDlg::kPageId));
    }

    void Key(UINT key, bool down) {
        // The queue is drained after each event, so the page has handled one key before the next
        // arrives.
        InjectKey(key, down);
        RunQueueUntilIdle(m_window);
    }

    // The settings file as the controller wrote it.
    Json::Value SavedSettings() {
        const auto settings = m_controller->GetSettings();
        // Saving comes first, because the test reads the file's bytes and not the settings in
        // memory.
        EXPECT_TRUE(settings->Save(L""));
        const std::string text = ReadFileBytes(std::filesystem::path(settings->GetSettingsFolder()) / "talvik.config");
        Json::Value root;
        std::string errors;
        const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
        EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &root, &errors)) << errors;
        return root;
    }

    RecordingHotKeyHost m_host;
};

TEST_F(HotkeysServiceTest, AKeyCapturedOnThePageAndOkIsInTheSettingsFileAndInstalledAsSpeak) {
    const HWND page = Page(CHotkeysDlg::kPageId);
    Click(page, kSpeakSet);
    SetFocus(GetDlgItem(page, kSpeakSet));
    for (const UINT key : {VK_CONTROL, VK_SHIFT, static_cast<UINT>('A')}) {
        Key(key, true);
    }
    for (const UINT key : {static_cast<UINT>('A'), VK_SHIFT, VK_CONTROL}) {
        Key(key, false);
    }
    // Drops what the host recorded while the page was open, so that the first call left is the one
    // OK caused.
    m_host.calls.clear();
    Click(m_window, CAdvancedOptDlg::kOk);
    m_dialog.reset();
    // Control is 2 and Shift is 4, held above the low 16 bits: 6 << 16 | 0x41 gives 0x60041.
    const CHotKeyDataSimple expected((2 | 4) << 16 | 'A');
    const std::vector<std::string> calls = m_host.calls;
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "install 1 " + HotKeyJson(expected.Clone()));
    EXPECT_EQ(SavedSettings()["HotKeySpeak"].asUInt(), expected.GetValue());
}

}  // namespace
}  // namespace test
