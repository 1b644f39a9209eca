/*
 * Runs the tray icon and the fading pop-up against a live X display and checks what a user would
 * see there. The fixture owns the desktop and a stub client. Each test acts, then waits in Until,
 * which pumps the window manager, the optional tray and the message queue in turn, because nothing
 * else in the test drives them. Positions and focus are asserted only after such a wait has
 * succeeded.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/CCustomization.h"
#include "foundation/CUserSettingsWin32.h"
#include "platform/toolkit/tray/X11Tray.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/UiHarness.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/X11Desktop.h"
#include "tests/support/XEmbedTrayManager.h"
#include "tests/support/XvfbDisplay.h"
#include "ui/shell/notify/CFadeNotify.h"
#include "ui/shell/tray/CTrayIcon.h"

namespace {

using namespace plat;

// The shell's windows on a display with a window manager and a system tray, and a user who clicks through XTest.
// Real time: the X server answers on its own.
class X11Shell : public ::testing::Test {
protected:
    // Without a running display the tests are skipped rather than failed, while a display that
    // runs but is not ready is a failure. The stub client gets its settings and customization
    // here, before a test builds a window on it.
    void SetUp() override {
        if (!m_desktop.IsRunning()) {
            GTEST_SKIP() << test::XvfbDisplay::kMissing;
        }
        ASSERT_TRUE(m_desktop.IsReady());
        m_client.SetResult<&CClient::GetSettings>(std::make_shared<CUserSettingsWin32>(nullptr, L"", L""));
        m_client.SetResult<&CClient::GetCustomization>(std::make_shared<CCustomization>());
    }

    // One round serves the window manager, then the tray, then the queued messages, and asks
    // `done` last, so the condition sees what that round brought. A test with a tray must pass it,
    // or its docking requests stay unanswered.
    bool Until(const std::function<bool()>& done, test::XEmbedTrayManager* tray = nullptr) {
        return test::Eventually(
            [&] {
                m_desktop.Manager().Poll();
                if (tray) {
                    tray->Poll();
                }
                test::RunQueueUntilIdle();
                return done();
            },
            kDisplayLimitMs);
    }

    // Only a guard: beside the whole suite on a loaded machine the X server and the tray answer late.
    static constexpr std::uint32_t kDisplayLimitMs = 60000;

    test::X11Desktop m_desktop;
    test::RecordingClient m_client;
};

TEST_F(X11Shell, TheTrayIconDocksAndARightClickReachesTheClickHandler) {
    test::XEmbedTrayManager manager(400, 0);
    ASSERT_TRUE(manager.IsRunning());
    const auto tray = X11Tray::Start();
    ASSERT_TRUE(tray);
    // Declared outside the block because the handler captures it by reference, so it must outlive
    // the icon.
    std::vector<POINT> clicks;
    {
        CTrayIcon icon(CopyIcon(LoadIcon(IDI_INFORMATION)), nullptr);
        icon.SetHandlers([&](int x, int y) { clicks.push_back({x, y}); }, nullptr);
        icon.SetTooltip(L"Talvik");
        ASSERT_TRUE(Until([&] { return manager.Icons().size() == 1; }, &manager));
        m_desktop.User().Move(manager.IconCentreX(0), manager.IconCentreY());
        // Button 3 is the right button in X. The pointer is moved first, since a press lands
        // wherever the pointer stands.
        m_desktop.User().Button(3, true);
        m_desktop.User().Button(3, false);
        ASSERT_TRUE(Until([&] { return !clicks.empty(); }, &manager));
    }
    EXPECT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].x, manager.IconCentreX(0));
    EXPECT_EQ(clicks[0].y, manager.IconCentreY());
}

TEST_F(X11Shell, ThePopUpAppearsAtTheBottomRightAndLeavesTheFocusWhereItWas) {
    const HWND main =
        CreateWindowEx(0, L"STATIC", L"Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300, 200, nullptr, 0, nullptr);
    // Stays 0 until the window manager knows a window with this title, so the assignment inside
    // the condition doubles as the test for success.
    unsigned long mainWindow = 0;
    ASSERT_TRUE(Until([&] { return (mainWindow = m_desktop.Manager().WindowTitled("Main")) != 0; }));
    m_desktop.Manager().Focus(mainWindow);
    ASSERT_TRUE(Until([&] { return m_desktop.Manager().FocusWindow() == mainWindow; }));
    {
        CFadeNotify notify(&m_client, main);
        notify.Show(L"Alice", nullptr, L"", 0);
        const RECT work = WorkArea();
        RECT rect{};
        ASSERT_TRUE(Until([&] {
            // Read anew in every round, so the rectangle compared below belongs to the round in
            // which the pop-up became opaque.
            GetWindowRect(notify.GetHwnd(), &rect);
            return notify.GetAlpha() == 255;
        }));
        EXPECT_EQ(rect.right, work.right);
        EXPECT_EQ(rect.bottom, work.bottom);
        // Its right margin on the screen is the background's, no longer the empty screen's black.
        ASSERT_TRUE(Until([&] {
            // The right edge is exclusive, so with rect.right at 1000 this samples column 997, at
            // half the height. An empty screenshot counts as not painted yet.
            const auto pixels = m_desktop.User().Screenshot(rect.right - 3, (rect.top + rect.bottom) / 2, 1, 1);
            return !pixels.empty() && pixels[0] != 0;
        }));
        // Checked after the fade-in has ended, so a focus change during it would show as well.
        EXPECT_EQ(m_desktop.Manager().FocusWindow(), mainWindow);
    }
    DestroyWindow(main);
}

}  // namespace
