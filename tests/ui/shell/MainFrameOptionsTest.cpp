#include <gtest/gtest.h>

#include <string>

#include "foundation/CUserSettingsWin32.h"
#include "platform/toolkit/controls/Button.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualTime.h"
#include "tests/ui/shell/MainFrameFixture.h"
#include "ui/dialogs/login/CLoginDlg.h"
#include "ui/dialogs/login/LoginDlgIds.h"
#include "ui/dialogs/options/CAdvancedOptDlg.h"
#include "ui/shell/frame/MainFrameCommandIds.h"

namespace test {
namespace {

using namespace plat;

using MainFrameOptionsTest = MainFrameFixture;

// An Apply of the open options window brings the settings to the running program: the title is set again and the
// sign-in panel shows the start-up choices; an Apply told by any other window changes nothing.
TEST_F(MainFrameOptionsTest, AnApplyOfTheOpenOptionsWindowSetsTheTitleAndTheStartUpChoicesAgain) {
    ASSERT_TRUE(Start(StartService()));
    const HWND panel = Frame().GetSignInPanel()->GetHwnd();
    Frame().GetSettings()->SetAutoLogin(true);
    SetWindowText(Window(), L"stale");
    PostMessage(Window(), NAdvOpt::CAdvancedOptDlg::UM_OPTIONS_APPLIED, 0, reinterpret_cast<LPARAM>(panel));
    ASSERT_TRUE(RunFor(*m_clock, 500));
    EXPECT_EQ(GetWindowText(Window()), L"stale");
    EXPECT_EQ(IsDlgButtonChecked(panel, logindlg::kAutoSignIn), BST_UNCHECKED);

    PostMessage(Window(), WM_COMMAND, shell::kCommandOptions, 0);
    const HWND options = OwnedDialog();
    ASSERT_TRUE(options);
    PostMessage(Window(), NAdvOpt::CAdvancedOptDlg::UM_OPTIONS_APPLIED, 0, reinterpret_cast<LPARAM>(options));
    ASSERT_TRUE(RunFor(*m_clock, 500));
    EXPECT_EQ(GetWindowText(Window()), Frame().BuildTitleText());
    EXPECT_EQ(IsDlgButtonChecked(panel, logindlg::kAutoSignIn), BST_CHECKED);
    PostMessage(options, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(RunUntil(
        *m_clock, [options] { return !IsWindow(options); }, 10000));
    RequestExit();
    EXPECT_TRUE(RunUntilEnded(60000));
}

}  // namespace
}  // namespace test
