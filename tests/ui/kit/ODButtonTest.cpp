/*
 * Runs the owner-drawn image button and its latching variant in a real dialog, checking which
 * points take a click, when the focus rectangle is painted, how the tooltip is timed and whether
 * latching changes the face. Each test passes a button object to Open, which stores it in the
 * Host, creates the dialog and subclasses the owner-drawn control with it. Painting then comes
 * back through the dialog, as Host::Proc hands WM_DRAWITEM to that object, while clicks end as a
 * count in the Host.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/ToolTip.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Painting.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"
#include "tests/support/OwnedTooltip.h"
#include "tests/support/UiHarness.h"
#include "ui/kit/controls/CODButton.h"
#include "ui/kit/controls/CODPushButton.h"

namespace {

using namespace plat;

constexpr int kFirst = 1;
constexpr int kBack = 1113;
constexpr WORD kBackImage = 287;
// Side in pixels of the square the control is resized to, so its corner points use 0 and kFrame -
// 1 = 23.
constexpr int kFrame = 24;

// A dialog with a push button and, after it in the tab order, the image button; it forwards WM_DRAWITEM to the
// image button first and counts the image button's clicks.
struct Host {
    std::unique_ptr<CODButton> button;
    int clicks = 0;

    static INT_PTR Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_INITDIALOG) {
            SetWindowLongPtr(dialog, DWLP_USER, lParam);
            // A nonzero result lets the dialog focus its first tab stop, which is where the single
            // Tab of the keyboard test starts from.
            return 1;
        }
        auto* host = reinterpret_cast<Host*>(GetWindowLongPtr(dialog, DWLP_USER));
        // Messages that arrive before WM_INITDIALOG has stored the pointer find zero here and get
        // the default handling.
        if (!host) {
            return 0;
        }
        if (message == WM_DRAWITEM) {
            return host->button->DrawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        }
        if (message == WM_COMMAND && LOWORD(wParam) == kBack && HIWORD(wParam) == BN_CLICKED) {
            ++host->clicks;
        }
        return 0;
    }
};

class ODButton : public ::testing::Test {
protected:
    HWND Open(std::unique_ptr<CODButton> button) {
        // Must come before the dialog is created: the dialog is visible, and Proc uses the button
        // on WM_DRAWITEM without a null check.
        m_host.button = std::move(button);
        DialogTemplate dialog;
        dialog.style = WS_POPUP | WS_VISIBLE;
        dialog.rect = {0, 0, 120, 60};
        dialog.items.push_back({L"BUTTON", kFirst, L"First", WS_TABSTOP | WS_VISIBLE, 0, {4, 4, 50, 18}});
        dialog.items.push_back({L"BUTTON", kBack, L"Back", WS_TABSTOP | WS_VISIBLE | BS_OWNERDRAW, 0, {60, 4, 80, 20}});
        m_dialog = m_ui.CreateDialog(dialog, &Host::Proc, reinterpret_cast<LPARAM>(&m_host));
        m_ui.OnUi([&] {
            const HWND back = GetDlgItem(m_dialog, kBack);
            // Gives the control a known size in pixels whatever the template made of it, since the
            // tests derive their points from kFrame.
            SetWindowPos(back, nullptr, 0, 0, kFrame, kFrame, SWP_NOMOVE | SWP_NOZORDER);
            m_host.button->SubclassWindow(back);
            m_host.button->SetupImage();
        });
        return m_ui.Item(m_dialog, kBack);
    }

    test::UiHarness m_ui;
    Host m_host;
    HWND m_dialog = nullptr;
};

TEST_F(ODButton, APressOnACutAwayCornerDoesNotPressItAndOneInsideTheShapeDoes) {
    Open(std::make_unique<CODButton>(kBackImage));
    const struct {
        POINT point;
        int clicks;
    } kCases[] = {{{0, 0}, 0},
                  {{kFrame - 1, 0}, 0},
                  {{0, kFrame - 1}, 0},
                  {{kFrame - 1, kFrame - 1}, 0},
                  {{kFrame / 2, kFrame / 2}, 1},
                  {{kFrame / 2, 2}, 1}};
    for (const auto& test : kCases) {
        m_host.clicks = 0;
        m_ui.Click(m_dialog, kBack);  // moves the pointer over it first
        // Drops the click of the warm-up above, so only the one at the tested point is counted.
        m_host.clicks = 0;
        m_ui.Click(m_ui.Item(m_dialog, kBack), test.point);
        EXPECT_EQ(m_host.clicks, test.clicks) << test.point.x << "," << test.point.y;
    }
}

TEST_F(ODButton, TheFocusFromTheKeyboardDrawsTheFocusRectangleAndTheFocusFromAClickDoesNot) {
    const HWND back = Open(std::make_unique<CODButton>(kBackImage));
    m_ui.Press(VK_TAB);
    ASSERT_EQ(m_ui.OnUi([] { return GetFocus(); }), back);
    EXPECT_TRUE(m_ui.MatchesReference(back, TALVIK_UI_KIT_REFERENCES "/od-button-tabbed.png"));
    // Takes the focus away again, so that the click below is what gives it to the button and not
    // the earlier Tab.
    m_ui.Focus(m_dialog, kFirst);
    m_ui.Click(back, POINT{kFrame / 2, kFrame / 2});
    ASSERT_EQ(m_ui.OnUi([] { return GetFocus(); }), back);
    EXPECT_TRUE(m_ui.MatchesReference(back, TALVIK_UI_KIT_REFERENCES "/od-button-clicked.png"));
}

TEST_F(ODButton, TheTooltipWaitsTheDoubleClickTimeAndShowsTheLatestText) {
    // An object without a window refuses a tooltip.
    CODButton unmade(kBackImage);
    EXPECT_FALSE(unmade.SetTooltip(L"Back to contacts"));
    const HWND back = Open(std::make_unique<CODButton>(kBackImage));
    ASSERT_TRUE(m_ui.OnUi([&] { return m_host.button->SetTooltip(L"Back"); }));
    // The second call must replace the first text, not add a tool: the count below stays 1 and the
    // text read back is this one.
    ASSERT_TRUE(m_ui.OnUi([&] { return m_host.button->SetTooltip(L"Back to contacts"); }));
    const HWND tip = m_ui.OnUi([&] { return test::OwnedTooltip(m_dialog); });
    ASSERT_TRUE(tip);
    const UINT delay = GetDoubleClickTime();
    // The expected times follow from the current double-click time: with 500 ms they are 500,
    // 10000 and 100.
    const struct {
        WPARAM kind;
        UINT ms;
    } kDelays[] = {{TTDT_INITIAL, delay}, {TTDT_AUTOPOP, 20 * delay}, {TTDT_RESHOW, delay / 5}};
    for (const auto& expected : kDelays) {
        EXPECT_EQ(m_ui.Send(tip, 0, TTM_GETDELAYTIME, expected.kind), LRESULT(expected.ms)) << expected.kind;
    }
    EXPECT_EQ(m_ui.Send(tip, 0, TTM_GETTOOLCOUNT), 1);
    wchar_t text[80] = {};
    TOOLINFO tool;
    tool.hwnd = back;
    tool.uId = 1;
    tool.lpszText = text;
    m_ui.Send(tip, 0, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&tool));
    EXPECT_EQ(std::wstring(text), L"Back to contacts");

    m_ui.OnUi([&] { test::input::Mouse(WM_MOUSEMOVE, back, {kFrame / 2, kFrame / 2}); });
    // Stops one millisecond short of the delay, and the next run ends one past it: with 500 ms the
    // tip is hidden at 499 and visible at 501.
    m_ui.RunFor(delay - 1);
    EXPECT_FALSE(m_ui.IsVisible(tip));
    m_ui.RunFor(2);
    EXPECT_TRUE(m_ui.IsVisible(tip));
}

TEST_F(ODButton, ALatchedPushButtonIsDrawnPressed) {
    auto owned = std::make_unique<CODPushButton>(kBackImage);
    // Stays valid after the move below, which passes on ownership and leaves the object where it
    // is.
    CODPushButton& button = *owned;
    const HWND back = Open(std::move(owned));
    const auto pixel = [&] {
        return m_ui.OnUi([&] {
            const HBITMAP rendering = RenderWindow(back);
            // The pixel at column 4, row 4, without its top byte, so only the 24 colour bits are
            // compared.
            const std::uint32_t value = rendering->pixels[std::size_t(4) * rendering->width + 4] & 0xFFFFFF;
            DeleteObject(rendering);
            return value;
        });
    };
    const std::uint32_t normal = pixel();
    m_ui.OnUi([&] { button.SetLatched(true); });
    EXPECT_TRUE(button.IsLatched());
    EXPECT_NE(pixel(), normal);
    m_ui.OnUi([&] { button.SetLatched(false); });
    EXPECT_EQ(pixel(), normal);
}

}  // namespace
