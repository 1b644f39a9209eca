#include <gtest/gtest.h>

#include <string>

#include "platform/toolkit/tray/NotifyIcon.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualTime.h"
#include "tests/ui/shell/MainFrameFixture.h"

namespace test {
namespace {

using namespace plat;

using MainFrameTitleTest = MainFrameFixture;

// The tray icon's tooltip, once there is one icon.
std::wstring TrayTip() {
    const auto icons = detail::TrayIcons();
    return icons.size() == 1 ? icons[0].tip : std::wstring();
}

// Each change of the session tells the title again: alice's name while she is signed in, not after.
TEST_F(MainFrameTitleTest, TheWindowAndTheTrayTellWhoIsSignedInAfterEachChangeOfTheSession) {
    ASSERT_NO_FATAL_FAILURE(SignInAsAlice());
    const std::wstring signedIn = Frame().BuildTitleText();
    EXPECT_EQ(signedIn.rfind(L"alice - ", 0), 0u) << signedIn;
    EXPECT_EQ(GetWindowText(Window()), signedIn);
    EXPECT_EQ(TrayTip(), signedIn);

    ASSERT_TRUE(Frame().SignOut());
    ASSERT_TRUE(RunUntil(
        *m_clock, [this] { return Frame().GetSessionState() == SessionState::SignedOut; }, 60000));
    ASSERT_TRUE(RunFor(*m_clock, 100));
    const std::wstring signedOut = Frame().BuildTitleText();
    EXPECT_EQ(signedOut.find(L"alice"), std::wstring::npos) << signedOut;
    EXPECT_FALSE(signedOut.empty());
    EXPECT_EQ(GetWindowText(Window()), signedOut);
    EXPECT_EQ(TrayTip(), signedOut);
    RequestExit();
}

}  // namespace
}  // namespace test
