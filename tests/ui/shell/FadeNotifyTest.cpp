/*
 * Checks where the notification window sits, how wide it gets, how it fades and hides, and how it
 * tells a click from a drag. Make creates a main window and the notification over it, Show gives
 * it a title and perhaps a contact, and the tests then read its rectangle, visibility and alpha or
 * inject mouse input. The window work goes through the harness to the UI thread, and the fades are
 * stepped with RunFor. Settings and client are shared by the cases of one test, so the looping
 * tests destroy both windows and reset what a case left behind.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "contacts/CBuddy.h"
#include "foundation/CCustomization.h"
#include "foundation/CLock.h"
#include "foundation/CUserSettingsWin32.h"
#include "platform/toolkit/text/DrawText.h"
#include "platform/toolkit/text/Font.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/UiHarness.h"
#include "ui/shell/notify/CFadeNotify.h"

namespace {

using namespace plat;

// The background picture is 160 × 40, the contact picture and the receiving icon strips have frames of 32 and 16.
constexpr int kBackgroundWidth = 160;

class FadeNotifyTest : public testing::Test {
protected:
    FadeNotifyTest() {
        m_client.SetResult<&CClient::GetSettings>(m_settings);
        m_client.SetResult<&CClient::GetCustomization>(std::make_shared<CCustomization>());
        m_client.SetResult<&CClient::ActivateContact>(true);
        // With no anchor stored, the window goes to the bottom right of the work area, which gives
        // the tests a known place to start from.
        m_settings->SetNotificationPosition(CFadeNotify::kUnset, CFadeNotify::kUnset);
    }
    ~FadeNotifyTest() override {
        m_ui.OnUi([&] {
            // The notification was made with m_main as its main window, so it is released before
            // that window is destroyed. m_main may already be null here, since the looping tests
            // destroy it themselves.
            m_notify.reset();
            if (m_main) {
                DestroyWindow(m_main);
            }
        });
    }

    // Each call overwrites m_main, so a test that calls it again has to destroy the earlier main
    // window first or its handle is lost.
    void Make() {
        m_ui.OnUi([&] {
            m_main =
                CreateWindowEx(0, L"STATIC", L"Main", WS_POPUP | WS_VISIBLE, 10, 10, 200, 100, nullptr, 0, nullptr);
            m_notify = std::make_unique<CFadeNotify>(&m_client, m_main);
        });
    }
    void Show(const std::wstring& title, std::shared_ptr<BUDDY_::CItem> item = nullptr) {
        m_ui.OnUi([&] { m_notify->Show(title, item, L"", 0); });
    }
    HWND Window() { return m_notify->GetHwnd(); }
    RECT Rect() {
        return m_ui.OnUi([&] {
            RECT rect{};
            GetWindowRect(Window(), &rect);
            return rect;
        });
    }
    bool Visible() {
        return m_ui.OnUi([&] { return IsWindowVisible(Window()); });
    }
    void Mouse(UINT message, POINT screen) {
        m_ui.OnUi([&] { InjectMouse(message, screen); });
    }
    static int TitleWidth(const std::wstring& title) {
        const HDC dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, GetStockFont(DEFAULT_GUI_FONT));
        RECT rect{};
        // DT_CALCRECT only measures: nothing is drawn and the rectangle grows to fit the text. It
        // starts at zero, so its right edge is the width in pixels. The expected widths hold only
        // while this font and these flags match the window's own.
        DrawText(dc, title, &rect, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
        DeleteDC(dc);
        return rect.right;
    }

    test::UiHarness m_ui;
    test::RecordingClient m_client;
    std::shared_ptr<CUserSettingsWin32> m_settings = std::make_shared<CUserSettingsWin32>(nullptr, L"", L"");
    HWND m_main = nullptr;
    std::unique_ptr<CFadeNotify> m_notify;
    BUDDY_::ModelLock m_lock = std::make_shared<THREAD_MISC::CLock>();
};

// The anchor is the place stored for the window's bottom right corner, not its top left. A stored
// {800, 600} puts the right edge at 800 and the bottom at 600, while an anchor off every monitor
// or with one half unset is dropped whole in favour of the work area's corner.
struct AnchorCase {
    const char* name;
    POINT anchor;
    POINT bottomRight;
};

TEST_F(FadeNotifyTest, ItSitsAtItsAnchorOrAtTheBottomRightOfTheWorkArea) {
    const RECT work = WorkArea();
    const AnchorCase cases[] = {
        {"unset", {CFadeNotify::kUnset, CFadeNotify::kUnset}, {work.right, work.bottom}},
        {"on the screen", {800, 600}, {800, 600}},
        {"off every monitor", {5000, 5000}, {work.right, work.bottom}},
        {"one coordinate unset", {800, CFadeNotify::kUnset}, {work.right, work.bottom}},
    };
    for (const auto& c : cases) {
        m_settings->SetNotificationPosition(c.anchor.x, c.anchor.y);
        Make();
        Show(L"Alice");
        const RECT rect = Rect();
        EXPECT_EQ(rect.right, c.bottomRight.x) << c.name;
        EXPECT_EQ(rect.bottom, c.bottomRight.y) << c.name;
        EXPECT_TRUE(Visible()) << c.name;
        // The next case makes its own pair of windows, so that its anchor is read by a new
        // notification.
        m_ui.OnUi([&] {
            m_notify.reset();
            DestroyWindow(m_main);
            m_main = nullptr;
        });
    }
}

struct PressCase {
    const char* name;
    int move;
    bool click;
};

TEST_F(FadeNotifyTest, APressMovedUpToFourPixelsIsAClickAndFurtherADrag) {
    const PressCase cases[] = {
        {"still", 0, true},
        {"four pixels", 4, true},
        {"five pixels", 5, false},
    };
    for (const auto& c : cases) {
        // Drops the calls recorded by the case before, so the count below is this case's alone.
        m_client.ClearJournal();
        Make();
        Show(L"Alice", std::make_shared<BUDDY_::CBuddy>(L"alice", m_lock));
        const RECT before = Rect();
        const POINT press{before.left + 30, before.top + 20};
        Mouse(WM_MOUSEMOVE, press);
        Mouse(WM_LBUTTONDOWN, press);
        // The pointer moves sideways only. From a press at x = 130, letting go at 134 still counts
        // as a click, and at 135 as a drag that shifts the window by 5.
        Mouse(WM_MOUSEMOVE, {press.x + c.move, press.y});
        Mouse(WM_LBUTTONUP, {press.x + c.move, press.y});
        EXPECT_EQ(m_client.Calls<&CClient::ActivateContact>(), c.click ? 1u : 0u) << c.name;
        // A click activates the contact and hides the window; a drag leaves it shown at its new
        // place.
        EXPECT_EQ(Visible(), !c.click) << c.name;
        if (!c.click) {
            EXPECT_EQ(Rect().right, before.right + c.move) << c.name << ": dragged";
        }
        m_ui.OnUi([&] {
            m_notify.reset();
            DestroyWindow(m_main);
            m_main = nullptr;
        });
        std::int32_t left = 0;
        std::int32_t top = 0;
        // Despite the variables' names, these receive the right and bottom edges of the window.
        // They are read after the window is gone, so the place has to outlive it in the settings.
        m_settings->GetNotificationPosition(left, top);
        EXPECT_EQ(left, before.right + (c.click ? 0 : c.move)) << c.name << ": the anchor stored";
        EXPECT_EQ(top, before.bottom) << c.name;
        m_settings->SetNotificationPosition(CFadeNotify::kUnset, CFadeNotify::kUnset);
    }
}

TEST_F(FadeNotifyTest, ATitleWiderThanTwiceTheBackgroundGetsHalfItsWidth) {
    Make();
    const int pictureAndIcon = 32 + 16;
    const std::wstring shortTitle = L"Alice";
    Show(shortTitle);
    EXPECT_EQ(Rect().right - Rect().left, TitleWidth(shortTitle) + pictureAndIcon + 2 * CFadeNotify::kMargin);

    std::wstring longTitle;
    // The title grows until it is at least 2 * 160 + 60 = 380 pixels wide, clearly past the limit
    // of 320, so the text area is expected to be half of the measured width, 190 or more.
    while (TitleWidth(longTitle) < 2 * kBackgroundWidth + 60) {
        longTitle += L"Channel of the whole company ";
    }
    Show(longTitle);
    EXPECT_EQ(Rect().right - Rect().left, TitleWidth(longTitle) / 2 + pictureAndIcon + 2 * CFadeNotify::kMargin);
}

TEST_F(FadeNotifyTest, AltF4LeavesItShown) {
    Make();
    Show(L"Alice");
    // WM_CLOSE is what Alt+F4 leads to, and the default handling would destroy the window, so the
    // handle is checked as well as the visibility.
    m_ui.OnUi([&] { SendMessage(Window(), WM_CLOSE, 0, 0); });
    EXPECT_TRUE(m_ui.OnUi([&] { return IsWindow(Window()); }));
    EXPECT_TRUE(Visible());
}

TEST_F(FadeNotifyTest, ASecondShowCancelsTheAutoHideWithoutFadingInAgain) {
    Make();
    Show(L"Alice");
    EXPECT_EQ(m_notify->GetAlpha(), 0);
    m_ui.RunFor(2 * CFadeNotify::kFadeMs);
    EXPECT_EQ(m_notify->GetAlpha(), 2 * CFadeNotify::kFadeStep);
    m_ui.OnUi([&] { m_notify->Hide(true); });
    // Stops 100 ms short of the hide time, so the second Show arrives while the hide is still
    // pending.
    m_ui.RunFor(CFadeNotify::kHideMs - 100);
    Show(L"Bob");
    EXPECT_GE(m_notify->GetAlpha(), 2 * CFadeNotify::kFadeStep) << "the fade goes on";
    // Twice the hide time is enough for a hide that was not cancelled to show itself, and for the
    // fade to reach full opacity.
    m_ui.RunFor(2 * CFadeNotify::kHideMs);
    EXPECT_TRUE(Visible());
    EXPECT_EQ(m_notify->GetAlpha(), 255);

    m_ui.OnUi([&] { m_notify->Hide(true); });
    m_ui.RunFor(CFadeNotify::kHideMs);
    EXPECT_FALSE(Visible());
    EXPECT_EQ(m_notify->GetAlpha(), 0);
}

TEST_F(FadeNotifyTest, AShowFromAnotherThreadIsLaidOutOnTheUiThread) {
    Make();
    // The calling thread has already ended when the results are checked, so the layout cannot
    // depend on it still running.
    std::thread([&] { m_notify->Show(L"Alice", nullptr, L"", 0); }).join();
    m_ui.RunUntilIdle();
    EXPECT_TRUE(Visible());
    EXPECT_EQ(Rect().right, WorkArea().right);
}

}  // namespace
