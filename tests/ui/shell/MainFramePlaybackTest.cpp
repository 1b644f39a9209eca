#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/CClient.h"
#include "foundation/CUserSettingsWin32.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualTime.h"
#include "tests/ui/shell/MainFrameFixture.h"
#include "ui/contacts/frame/CContactsTabbedDlg.h"
#include "ui/contacts/tabs/CContactsTabDlg.h"

namespace test {
namespace {

using namespace plat;

using MainFramePlaybackTest = MainFrameFixture;

// With polyphony on, the contacts tab's strip tells how incoming messages play; each change of the mode, as the hot
// key makes it through the client, changes the strip.
TEST_F(MainFramePlaybackTest, TheContactsTabTellsEachChangeOfTheMixingMode) {
    ASSERT_NO_FATAL_FAILURE(SignInAsAlice([](CUserSettingsWin32& settings) { settings.SetEnablePolyphony(true); }));
    const auto contacts = std::dynamic_pointer_cast<CContactsTabbedDlg>(Frame().GetContactsWindow());
    ASSERT_TRUE(contacts);
    const HWND strip = GetDlgItem(contacts->GetContactsTab()->m_hWnd, CContactsTabDlg::kMixing);
    const struct {
        bool mixture;
        const wchar_t* shown;
    } steps[] = {
        {true, L"Play multiple incoming messages live"},
        {false, L"Play incoming messages one-by-one"},
        {true, L"Play multiple incoming messages live"},
    };
    for (const auto& step : steps) {
        OnUi([&] { static_cast<CClient&>(Frame()).SetMixingMode(step.mixture); });
        EXPECT_EQ(Frame().GetMixingMode(), step.mixture);
        EXPECT_EQ(GetWindowText(strip), step.shown) << step.mixture;
    }
    RequestExit();
    EXPECT_TRUE(RunUntilEnded(60000));
}

}  // namespace
}  // namespace test
