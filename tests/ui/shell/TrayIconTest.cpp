/*
 * Checks the tray icon against an emulated notification area that lists its icons, takes mouse
 * messages and can be made to forget everything. Time comes from a virtual clock, so blinking and
 * the wait that tells a click from a double click advance only when a test moves it. After each
 * step the message queue is run, because timers and mouse events reach the tray as messages. The
 * icons are single-coloured, so one pixel tells which image is on show.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/CLogger.h"
#include "platform/kernel/VirtualClock.h"
#include "platform/toolkit/tray/NotifyIcon.h"
#include "platform/ui/Input.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "tests/support/LogSink.h"
#include "tests/support/UiHarness.h"
#include "ui/shell/tray/CTrayIcon.h"

namespace {

using namespace plat;

HICON Solid(std::uint32_t argb) {
    return CreateIconFromPixels({2, 2, std::vector<std::uint32_t>(4, argb)});
}

// Opaque blue, green and red.
const std::uint32_t kBase = 0xFF0000FF;
const std::uint32_t kFirst = 0xFF00FF00;
const std::uint32_t kSecond = 0xFFFF0000;

class TrayIconTest : public testing::Test {
protected:
    TrayIconTest() {
        m_logger.AddDevice(m_log);
        m_tray.SetHandlers([this](int x, int y) { m_clicks.push_back({x, y}); }, [this] { ++m_doubleClicks; });
    }
    // The two frame icons remain the fixture's to destroy. The base icon was handed to m_tray and
    // is not destroyed here.
    ~TrayIconTest() override {
        DestroyIcon(m_first);
        DestroyIcon(m_second);
    }

    std::vector<detail::TrayIcon> Icons() { return detail::TrayIcons(); }
    // The colour the single icon in the notification area shows.
    std::uint32_t Shown() {
        const auto icons = Icons();
        return icons.size() == 1 && !icons[0].icon.argb.empty() ? icons[0].icon.argb[0] : 0;
    }
    // Moves one millisecond at a time and runs the queue after each, so a timer that falls due is
    // handled before the clock goes on. That lets a test tell the exact millisecond at which a
    // click is reported.
    void Wait(std::uint64_t ms) {
        for (; ms > 0; --ms) {
            m_clock->Advance(1);
            test::RunQueueUntilIdle();
        }
    }
    void Mouse(UINT message, POINT screen) {
        // Fails when the notification area can't deliver the message. An ASSERT in a helper leaves
        // only the helper, so the calling test goes on.
        ASSERT_TRUE(detail::DeliverTrayMouse(m_tray.GetHwnd(), CTrayIcon::kIconId, message, screen));
        test::RunQueueUntilIdle();
    }

    // Declared first, so the virtual clock is in place before m_tray is built and outlasts it. The
    // logger likewise precedes the tray that gets its address.
    ScopedVirtualClock m_clock;
    std::shared_ptr<test::LogSink> m_log = std::make_shared<test::LogSink>();
    CLogger m_logger;
    HICON m_first = Solid(kFirst);
    HICON m_second = Solid(kSecond);
    CTrayIcon m_tray{Solid(kBase), &m_logger};
    std::vector<POINT> m_clicks;
    int m_doubleClicks = 0;
};

TEST_F(TrayIconTest, InstallsThroughItsHiddenWindowAndCutsALongTooltip) {
    const auto icons = Icons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].hwnd, m_tray.GetHwnd());
    EXPECT_EQ(icons[0].id, 1u);
    // Lies in the range from WM_APP (0x8000) that is open to an application's own messages.
    EXPECT_EQ(icons[0].callbackMessage, 0x800Au);
    std::wstring className;
    GetClassName(m_tray.GetHwnd(), &className);
    EXPECT_EQ(className, L"Marbleton Tray Window Class");
    EXPECT_EQ(GetWindowLongPtr(m_tray.GetHwnd(), GWL_STYLE) & WS_POPUP, WS_POPUP);
    EXPECT_FALSE(IsWindowVisible(m_tray.GetHwnd()));
    EXPECT_EQ(Shown(), kBase);

    m_tray.SetTooltip(std::wstring(200, L'a'));
    // The tip field of the Windows notification data holds 128 characters with the terminating
    // null, which leaves 127 of the 200.
    EXPECT_EQ(Icons()[0].tip, std::wstring(127, L'a'));
}

struct BlinkCase {
    const char* name;
    unsigned on;
    unsigned off;
    std::vector<std::uint32_t> ticks;  // the icon shown at the start and after each 50 ms
};

TEST(TrayIconBlink, FramesShowDuringTheOnTicksOfEachCycle) {
    // A cycle lasts on + off ticks. With 2 and 2, ticks 0 and 1 show the two frames, ticks 2 and 3
    // the base icon, and tick 4 starts over with the first frame. With off at 0 the base icon
    // doesn't appear.
    const BlinkCase cases[] = {
        {"no on ticks: the base icon whatever frames exist", 0, 4, {kBase, kBase, kBase, kBase, kBase, kBase}},
        {"attention blink", 2, 2, {kFirst, kSecond, kBase, kBase, kFirst, kSecond}},
        {"continuous animation", 2, 0, {kFirst, kSecond, kFirst, kSecond, kFirst, kSecond}},
    };
    for (const auto& c : cases) {
        ScopedVirtualClock clock;
        const HICON first = Solid(kFirst);
        const HICON second = Solid(kSecond);
        {
            // The inner scope ends the tray before its frames are destroyed and lets the check
            // below see that its icon has left the notification area.
            CTrayIcon tray(Solid(kBase), nullptr);
            tray.AddAnimationFrame(first);
            tray.AddAnimationFrame(second);
            tray.SetBlink(c.on, c.off);
            for (std::size_t tick = 0; tick < c.ticks.size(); ++tick) {
                // Read before the clock moves, so tick 0 is what SetBlink shows at once, without
                // waiting for a timer.
                const auto icons = detail::TrayIcons();
                ASSERT_EQ(icons.size(), 1u) << c.name;
                EXPECT_EQ(icons[0].icon.argb[0], c.ticks[tick]) << c.name << ", tick " << tick;
                clock->Advance(CTrayIcon::kAnimationMs);
                test::RunQueueUntilIdle();
            }
        }
        EXPECT_TRUE(detail::TrayIcons().empty()) << c.name;
        DestroyIcon(first);
        DestroyIcon(second);
    }
}

TEST_F(TrayIconTest, ClearingTheAnimationShowsTheBaseIconAtOnce) {
    m_tray.AddAnimationFrame(m_first);
    m_tray.SetBlink(1, 0);
    ASSERT_EQ(Shown(), kFirst);
    m_tray.ClearAnimation();
    EXPECT_EQ(Shown(), kBase);
    // Four animation ticks of 50 ms, enough for a timer that was still running to change the
    // image.
    Wait(200);
    EXPECT_EQ(Shown(), kBase) << "the animation timer is gone";
}

TEST_F(TrayIconTest, ADoubleClickCallsOnlyTheDoubleClickHandler) {
    // Windows reports a double click as down, up, double click, up. The first press looks like a
    // single click, so the second must cancel the click that is waiting, and the last button-up
    // must not start another.
    Mouse(WM_LBUTTONDOWN, {100, 200});
    Mouse(WM_LBUTTONUP, {100, 200});
    Wait(GetDoubleClickTime() / 2);
    Mouse(WM_LBUTTONDBLCLK, {101, 201});
    Mouse(WM_LBUTTONUP, {101, 201});
    // Long enough for a click that was still pending to show up.
    Wait(GetDoubleClickTime() * 2);
    EXPECT_EQ(m_doubleClicks, 1);
    EXPECT_TRUE(m_clicks.empty());
}

TEST_F(TrayIconTest, ASingleClickCallsTheClickHandlerAtItsPressOnceTheDoubleClickTimeHasPassed) {
    Mouse(WM_LBUTTONDOWN, {300, 400});
    Mouse(WM_LBUTTONUP, {310, 410});
    // At exactly the double click time the click is still held back; it comes one millisecond
    // later, with the position of the press (300, 400) and not that of the release (310, 410).
    Wait(GetDoubleClickTime());
    EXPECT_TRUE(m_clicks.empty());
    Wait(1);
    ASSERT_EQ(m_clicks.size(), 1u);
    EXPECT_EQ(m_clicks[0].x, 300);
    EXPECT_EQ(m_clicks[0].y, 400);
    Wait(GetDoubleClickTime() * 2);
    EXPECT_EQ(m_clicks.size(), 1u);

    Mouse(WM_RBUTTONUP, {50, 60});
    ASSERT_EQ(m_clicks.size(), 2u) << "a right click at once";
    EXPECT_EQ(m_clicks[1].x, 50);
    EXPECT_EQ(m_doubleClicks, 0);
}

TEST_F(TrayIconTest, AFailedChangeAddsTheBaseIconAfresh) {
    m_tray.SetTooltip(L"Available");
    m_tray.AddAnimationFrame(m_first);
    detail::ForgetTrayIcons();  // a new notification area, behind the tray's back
    m_tray.SetBlink(1, 0);      // NIM_MODIFY of the image fails
    // The icon comes back with the base image although the blink calls for the first frame, and
    // with the tooltip set earlier.
    auto icons = Icons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].hwnd, m_tray.GetHwnd());
    EXPECT_EQ(icons[0].icon.argb[0], kBase);
    EXPECT_EQ(icons[0].tip, L"Available");
    EXPECT_EQ(m_log->Count(L"Failed to update tray icon image, error code x"), 1u);

    // The second loss is noticed through the tooltip instead of the image, and the icon added
    // again already carries the new text.
    detail::ForgetTrayIcons();
    m_tray.SetTooltip(L"Busy");
    icons = Icons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].icon.argb[0], kBase);
    EXPECT_EQ(icons[0].tip, L"Busy");
    EXPECT_EQ(m_log->Count(L"Failed to update tray icon tooltip, error code x"), 1u);
    // Both update messages contain "tray icon", so a count of 2 leaves no room for a further
    // message about a failed add.
    EXPECT_EQ(m_log->Count(L"tray icon"), 2u) << "the fresh adds succeeded at once";
}

TEST_F(TrayIconTest, CheckInstallsAgainOnceItsWindowIsGone) {
    // The icon belongs to the hidden window and vanishes with it, so Check has to make both again.
    DestroyWindow(m_tray.GetHwnd());
    EXPECT_FALSE(m_tray.IsInstalled());
    EXPECT_TRUE(Icons().empty());
    m_tray.Check();
    ASSERT_EQ(Icons().size(), 1u);
    EXPECT_EQ(Shown(), kBase);
    EXPECT_TRUE(m_tray.IsInstalled());
}

}  // namespace
