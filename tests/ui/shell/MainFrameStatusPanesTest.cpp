#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "contacts/vocabulary/PresenceCodes.h"
#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/icons/Icon.h"
#include "platform/toolkit/tray/NotifyIcon.h"
#include "platform/ui/Input.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualTime.h"
#include "tests/ui/shell/MainFrameFixture.h"
#include "ui/kit/drawing/CAnimation.h"
#include "ui/shell/status/CStatusBar.h"
#include "ui/shell/status/StatusBarLayout.h"
#include "ui/shell/tray/CTrayIcon.h"
#include "ui/shell/tray/FrameIcon.h"

namespace test {
namespace {

using MainFrameStatusPanesTest = MainFrameFixture;

// An update offer waits as a notification: pane 1 counts it. The history's maintenance shows pane 3 while it runs.
TEST_F(MainFrameStatusPanesTest, TheNotificationAndMaintenancePanesShowWhatWaitsAndWhatRuns) {
    ASSERT_NO_FATAL_FAILURE(SignInAsAlice());
    const auto pane = [this](int index) { return Frame().GetStatusBar().GetPaneView(index); };
    Frame().ShowUpdateNotification(L"2.0 is out");
    EXPECT_TRUE(pane(STATUS_PANE_NOTIFICATIONS).visible);
    EXPECT_TRUE(pane(STATUS_PANE_NOTIFICATIONS).enabled);
    EXPECT_EQ(pane(STATUS_PANE_NOTIFICATIONS).tooltip, L"Notifications: 1");

    Frame().OnStorageMaintenanceProgress(true, 0, "storage_bak");
    EXPECT_TRUE(pane(STATUS_PANE_MAINTENANCE).visible);
    EXPECT_FALSE(pane(STATUS_PANE_MAINTENANCE).tooltip.empty());
    Frame().OnStorageMaintenanceProgress(false, 0, "storage_bak");
    EXPECT_FALSE(pane(STATUS_PANE_MAINTENANCE).visible);

    Frame().OnStorageMaintenanceProgress(true, 0, "storage_vac");
    ASSERT_TRUE(Frame().SignOut());
    ASSERT_TRUE(RunUntil(
        *m_clock, [this] { return Frame().GetSessionState() == SessionState::SignedOut; }, 60000));
    Frame().UpdateNotificationCount();
    EXPECT_FALSE(pane(STATUS_PANE_MAINTENANCE).visible) << "not while signed out";
    Frame().OnStorageMaintenanceProgress(true, 0, "storage_vac");
    EXPECT_FALSE(pane(STATUS_PANE_MAINTENANCE).visible);
    RequestExit();
}

// Signed in, the quality meter's level and name; signed out, no pane.
TEST_F(MainFrameStatusPanesTest, TheConnectionPaneShowsTheQualityWhileSignedIn) {
    ASSERT_NO_FATAL_FAILURE(SignInAsAlice());
    const auto pane = [this] { return Frame().GetStatusBar().GetPaneView(STATUS_PANE_CONNECTION); };
    ASSERT_TRUE(RunUntil(
        *m_clock,
        [&] {
            Frame().OnConnectionQualityChanged();
            return pane().visible;
        },
        60000));
    EXPECT_EQ(pane().tooltip.rfind(L"Connection status: ", 0), 0u) << pane().tooltip;
    EXPECT_GE(pane().frame, 0);
    EXPECT_LE(pane().frame, 5);

    ASSERT_TRUE(Frame().SignOut());
    ASSERT_TRUE(RunUntil(
        *m_clock, [this] { return Frame().GetSessionState() == SessionState::SignedOut; }, 60000));
    Frame().OnConnectionQualityChanged();
    EXPECT_FALSE(pane().visible);
    RequestExit();
}

// The tray icon's pixels, once there is one icon.
plat::IconPixels TrayPixels() {
    const auto icons = plat::detail::TrayIcons();
    return icons.size() == 1 ? icons[0].icon : plat::IconPixels{};
}

plat::IconPixels StatusFramePixels(CAnimation& strip, int code) {
    const plat::HICON icon = shell::FrameIcon(strip, StatusToImageCode(code));
    plat::IconPixels pixels;
    EXPECT_TRUE(plat::GetIconPixels(icon, &pixels));
    plat::DestroyIcon(icon);
    return pixels;
}

// Available, alice's tray icon and status pane show her status; Busy, they follow; signed out, both show Offline.
TEST_F(MainFrameStatusPanesTest, TheTrayIconAndTheStatusPaneFollowTheOwnStatusAndTheSession) {
    constexpr int kBusy = 3;
    ASSERT_NO_FATAL_FAILURE(SignInAsAlice());
    const auto strip = Frame().GetStatusPanes().GetStatusStrip();
    ASSERT_TRUE(strip);
    ASSERT_GT(strip->GetFrameCount(), StatusToImageCode(kBusy));
    const auto pane = [this] { return Frame().GetStatusBar().GetPaneView(STATUS_PANE_STATUS); };
    EXPECT_TRUE(pane().visible);
    EXPECT_TRUE(pane().enabled);
    EXPECT_EQ(pane().frame, StatusToImageCode(Frame().GetStatusCode()));
    EXPECT_EQ(pane().text, Frame().GetStatusName(Frame().GetStatusCode()));
    EXPECT_EQ(TrayPixels(), StatusFramePixels(*strip, Frame().GetStatusCode()));

    Frame().SetStatusMessage(kBusy, L"In a meeting");
    Frame().SetStatus(CStatusRecord{L"In a meeting", kBusy}, true, true);
    ASSERT_TRUE(RunUntil(
        *m_clock, [&] { return pane().frame == StatusToImageCode(kBusy); }, 10000));
    EXPECT_EQ(pane().text, L"In a meeting");
    EXPECT_EQ(TrayPixels(), StatusFramePixels(*strip, kBusy));

    ASSERT_TRUE(Frame().SignOut());
    ASSERT_TRUE(RunUntil(
        *m_clock, [this] { return Frame().GetSessionState() == SessionState::SignedOut; }, 60000));
    ASSERT_TRUE(RunFor(*m_clock, 100));
    EXPECT_EQ(pane().frame, StatusToImageCode(0));
    EXPECT_EQ(TrayPixels(), StatusFramePixels(*strip, 0));
    RequestExit();
}

// While the sign-in waits for its logon, the tray icon turns through every frame of the busy animation.
TEST_F(MainFrameStatusPanesTest, WhileSigningInTheTrayIconTurnsThroughTheBusyAnimation) {
    constexpr std::size_t kBusyFrames = 8;
    const std::string servers = StartService({}, kAliceListsBob, R"(, "logon": {"silent": true})");
    StoreAccount(servers, L"alice", "a");
    ASSERT_TRUE(Start(servers));
    ASSERT_TRUE(RunUntil(
        *m_clock, [this] { return Frame().GetSessionState() == SessionState::SigningIn; }, 10000));
    std::vector<plat::IconPixels> seen;
    for (std::size_t step = 0; step < 3 * kBusyFrames; ++step) {
        ASSERT_TRUE(RunFor(*m_clock, CTrayIcon::kAnimationMs));
        const plat::IconPixels pixels = TrayPixels();
        if (!pixels.argb.empty() && std::find(seen.begin(), seen.end(), pixels) == seen.end()) {
            seen.push_back(pixels);
        }
    }
    EXPECT_EQ(seen.size(), kBusyFrames);
    RequestExit();
    EXPECT_TRUE(RunUntilEnded(60000));
}

// The tray icon stays in the notification area: one whose window went is added again at the next tick, and a new
// notification area, which has none of the old one's icons, gets a new one at once; each shows the own status.
TEST_F(MainFrameStatusPanesTest, TheTrayIconComesBackAtTheTickAfterItsWindowWentAndInANewNotificationArea) {
    ASSERT_NO_FATAL_FAILURE(SignInAsAlice());
    const auto strip = Frame().GetStatusPanes().GetStatusStrip();
    ASSERT_TRUE(strip);
    const plat::IconPixels status = StatusFramePixels(*strip, Frame().GetStatusCode());
    ASSERT_EQ(TrayPixels(), status);
    const plat::HWND first = plat::detail::TrayIcons()[0].hwnd;

    OnUi([first] { plat::DestroyWindow(first); });
    EXPECT_TRUE(plat::detail::TrayIcons().empty());
    ASSERT_TRUE(RunFor(*m_clock, 1500));
    EXPECT_EQ(TrayPixels(), status) << "the tick's check";

    plat::detail::ForgetTrayIcons();
    plat::detail::AnnounceTaskbarCreated();
    ASSERT_TRUE(RunFor(*m_clock, 100));
    const auto icons = plat::detail::TrayIcons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].icon, status);
    EXPECT_EQ(icons[0].tip, Frame().BuildTitleText());
    RequestExit();
}

// The notification area restarts while the tray's popup is open: the icon it was opened from goes under it, and
// the popup still ends, with the new icon in place.
TEST_F(MainFrameStatusPanesTest, ANewNotificationAreaWhileTheTraysPopupIsOpenLeavesTheNewIcon) {
    ASSERT_NO_FATAL_FAILURE(SignInAsAlice());
    const plat::HWND first = plat::detail::TrayIcons()[0].hwnd;
    ASSERT_TRUE(plat::detail::DeliverTrayMouse(first, CTrayIcon::kIconId, plat::WM_RBUTTONUP, {50, 60}));
    ASSERT_TRUE(RunFor(*m_clock, 200));
    plat::detail::ForgetTrayIcons();
    plat::detail::AnnounceTaskbarCreated();
    ASSERT_TRUE(RunFor(*m_clock, 200));
    plat::InjectKey(plat::VK_ESCAPE, true);
    plat::InjectKey(plat::VK_ESCAPE, false);
    ASSERT_TRUE(RunFor(*m_clock, 500));
    const auto icons = plat::detail::TrayIcons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_NE(icons[0].hwnd, first);
    RequestExit();
}

}  // namespace
}  // namespace test
