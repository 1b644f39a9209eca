#include <gtest/gtest.h>

#include <string>

#include "net/CServers.h"
#include "net/ParseLocation.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/ui/Activation.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTree.h"
#include "session/CNetworkSigninHive.h"
#include "tests/support/VirtualTime.h"
#include "tests/ui/shell/MainFrameFixture.h"
#include "ui/dialogs/auth/CTwoFactorAuthDlg.h"
#include "ui/dialogs/login/CLoginDlg.h"
#include "ui/dialogs/login/LoginDlgIds.h"

namespace test {
namespace {

using namespace plat;

// The code box and the status line of the two-factor dialog's template.
constexpr int kCodeBox = 1477;
constexpr int kStatusLine = 1479;

constexpr const char* kAliceWithCode =
    R"([{"name": "alice", "password": "a", "contacts": ["bob"], "two_factor_code": "123456"},)"
    R"( {"name": "bob", "password": "b"}])";

using MainFrameSignInTest = MainFrameFixture;

// Alice's account asks for the code the service mailed her. Her sign-in at the start brings up the dialog; a wrong
// code tried meanwhile at the same login server only tells the dialog, and the code she types signs her in.
TEST_F(MainFrameSignInTest, ASignInThatNeedsACodeAsksForItAndTheTypedCodeSignsIn) {
    const std::string servers = StartService({}, kAliceWithCode);
    StoreAccount(servers, L"alice", "a");
    ASSERT_TRUE(Start(servers));
    const HWND dialog = OwnedDialog();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(IsWindow(GetDlgItem(dialog, kCodeBox)));
    EXPECT_EQ(Frame().GetSessionState(), SessionState::SignedOut);

    CNetworkLocation server;
    ASSERT_TRUE(ParseLocation(server, Frame().GetServers()->GetLoginAddress(), nullptr));
    Frame().GetUiThread().Post([this, server] { Frame().SignInWithCode("654321", server); });
    const std::wstring rejected = Frame().GetErrorText(43);
    ASSERT_FALSE(rejected.empty());
    ASSERT_TRUE(RunUntil(
        *m_clock, [&] { return GetWindowText(GetDlgItem(dialog, kStatusLine)) == rejected; }, 60000));
    EXPECT_EQ(GetForegroundWindow(), dialog) << "no second dialog";

    SetWindowText(GetDlgItem(dialog, kCodeBox), L"123456");
    PostMessage(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    ASSERT_TRUE(SignInByItself());
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_TRUE(Frame().GetChatWindow()) << "made at the sign-in";
    RequestExit();
    EXPECT_TRUE(RunUntilEnded(60000));
}

// Cancelled, the dialog leaves alice signed out, and nothing asks again until she signs in again.
TEST_F(MainFrameSignInTest, ACancelledCodeDialogLeavesTheUserSignedOut) {
    const std::string servers = StartService({}, kAliceWithCode);
    StoreAccount(servers, L"alice", "a");
    ASSERT_TRUE(Start(servers));
    const HWND dialog = OwnedDialog();
    ASSERT_TRUE(dialog);
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(RunFor(*m_clock, 5000));
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(Frame().GetSessionState(), SessionState::SignedOut);
    EXPECT_EQ(GetForegroundWindow(), Window());
    EXPECT_FALSE(Frame().GetChatWindow());
    RequestExit();
}

// The panel's spinner runs while the sign-in does; once alice is in, the hidden panel keeps no timer that would wake
// the program every 50 ms.
TEST_F(MainFrameSignInTest, ASuccessfulSignInLeavesTheSignInPanelWithoutItsAnimationTimer) {
    SignInAsAlice();
    const auto panel = Frame().GetSignInPanel();
    ASSERT_TRUE(panel);
    bool running = true;
    OnUi([&] { running = KillTimer(panel->GetHwnd(), logindlg::kAnimationTimer); });
    EXPECT_FALSE(running);
    EXPECT_FALSE(panel->IsSigningIn());
    RequestExit();
    EXPECT_TRUE(RunUntilEnded(60000));
}

// Two logon steps that end on two threads at once are both handed over, each with its own job: the window takes
// both, and the controller hears of each end once.
TEST_F(MainFrameSignInTest, TwoLogonStepsEndingOnTwoThreadsAtOnceBothReachTheController) {
    ASSERT_TRUE(Start(StartService()));
    const auto ending = [this] {
        auto job = std::make_shared<CNetworkSigninHive>(&Frame(), false, false, "", nullptr);
        Frame().OnSignInHiveDone(job, false);
        return true;
    };
    auto first = CallOnLayerThread(ending);
    auto second = CallOnLayerThread(ending);
    ASSERT_TRUE(RunUntilReturned(*m_clock, first));
    ASSERT_TRUE(RunUntilReturned(*m_clock, second));
    ASSERT_TRUE(RunUntil(
        *m_clock, [this] { return m_sink->Count(L"The logon step finished, succeeded: 0") >= 2; }, 10000));
    ASSERT_TRUE(RunFor(*m_clock, 1000));
    EXPECT_EQ(m_sink->Count(L"The logon step finished, succeeded: 0"), 2u);
    EXPECT_EQ(m_sink->Count(L"SignInFailed: ["), 2u);
    RequestExit();
    EXPECT_TRUE(RunUntilEnded(60000));
}

}  // namespace
}  // namespace test
