/*
 * Checks how a splitter lays out an upper and a lower pane, shares out a change of height and
 * follows the mouse. Open builds a parent, the splitter and two panes, and leaves a 4 pixel bar at
 * 200 in an area 200 wide and 300 high. The tests then resize the window or send mouse messages,
 * and read the bar's position and the panes' rectangles in the splitter's own coordinates.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/gdi/GdiObjects.h"
#include "platform/ui/Input.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "tests/support/UiHarness.h"
#include "ui/kit/controls/CSplitterWindow.h"

namespace {

using namespace plat;

class SplitterWindow : public ::testing::Test {
protected:
    // Destroys the splitter through the harness, the way it was made. Left to the members'
    // destruction, it would go outside OnUi.
    ~SplitterWindow() override {
        m_ui.OnUi([&] { m_splitter.reset(); });
    }

    // The parent is a window of a plain class: a static control lets the mouse through to what lies below it.
    void Open(DWORD extendedStyle) {
        m_parent = m_ui.Create([] {
            WNDCLASS plain;
            plain.lpfnWndProc = DefWindowProc;
            plain.lpszClassName = L"SplitterWindowTestParent";
            RegisterClass(&plain);
            return CreateWindowEx(0, plain.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 300, nullptr, 0,
                                  nullptr);
        });
        m_ui.OnUi([&] {
            m_splitter = std::make_unique<CSplitterWindow>();
            m_window = m_splitter->Create(m_parent, {0, 0, 200, 300}, extendedStyle);
            // Both panes start at 1 × 1, so the sizes the tests read later can come only from the
            // splitter's layout.
            m_top = CreateWindowEx(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1, m_window, 0, nullptr);
            m_bottom = CreateWindowEx(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1, m_window, 0, nullptr);
            m_splitter->SetBarThickness(4);
            m_splitter->SetSplitterPanes(m_top, m_bottom);
            m_splitter->SetSplitterPos(200);
        });
    }
    RECT PaneRect(HWND pane) {
        return m_ui.OnUi([&] {
            RECT rect{};
            GetWindowRect(pane, &rect);
            // A null source window stands for screen coordinates, and the 2 maps both corners of
            // the rectangle.
            MapWindowPoints(nullptr, m_window, reinterpret_cast<POINT*>(&rect), 2);
            return rect;
        });
    }
    void Resize(int width, int height) {
        m_ui.OnUi([&] { MoveWindow(m_window, 0, 0, width, height, true); });
    }

    test::UiHarness m_ui;
    HWND m_parent = nullptr;
    HWND m_window = nullptr;
    HWND m_top = nullptr;
    HWND m_bottom = nullptr;
    std::unique_ptr<CSplitterWindow> m_splitter;
};

TEST_F(SplitterWindow, PanesStandAboveAndBelowTheBar) {
    Open(0);
    EXPECT_EQ(PaneRect(m_top).top, 0);
    EXPECT_EQ(PaneRect(m_top).bottom, 200);
    // The bar takes up 200 to 204, so the lower pane begins at 204 and is 96 high.
    EXPECT_EQ(PaneRect(m_bottom).top, 204);
    EXPECT_EQ(PaneRect(m_bottom).bottom, 300);
    EXPECT_EQ(PaneRect(m_bottom).right, 200);
}

// With the style the bottom pane keeps its height and the top pane takes the change; without it the bar stays.
TEST_F(SplitterWindow, AResizeGoesToTheTopPaneOnlyWithTheStyle) {
    struct Case {
        DWORD style;
        int height;
        int position;
    };
    // With the style the lower pane keeps its 96 pixels: 400 - 4 - 96 = 300 and 250 - 4 - 96 =
    // 150. Without it the bar stays at 200 while it fits; at height 150 it is held at 150 - 4 =
    // 146.
    for (const Case& c : {Case{CSplitterWindow::kKeepBottomPane, 400, 300},
                          Case{CSplitterWindow::kKeepBottomPane, 250, 150}, Case{0, 400, 200}, Case{0, 150, 146}}) {
        SCOPED_TRACE(c.height);
        Open(c.style);
        Resize(200, c.height);
        EXPECT_EQ(m_ui.OnUi([&] { return m_splitter->GetSplitterPos(); }), c.position);
        EXPECT_EQ(PaneRect(m_bottom).bottom, c.height);
        // Clears this round's splitter, then its parent, as the next Open makes new ones.
        m_ui.OnUi([&] {
            m_splitter.reset();
            DestroyWindow(m_parent);
        });
    }
}

TEST_F(SplitterWindow, TheMouseDragsTheBarWithinTheSplitter) {
    Open(0);
    // Each step is routed once the one before it ran, as the capture decides where it goes.
    const auto mouse = [&](UINT message, POINT point) {
        m_ui.OnUi([&] { test::input::Mouse(message, m_window, point); });
    };
    // The press lands 2 pixels below the bar's top edge, and the drag keeps that distance: the
    // move to 122 puts the bar at 120.
    mouse(WM_LBUTTONDOWN, {50, 202});
    mouse(WM_MOUSEMOVE, {50, 122});
    EXPECT_EQ(m_ui.OnUi([&] { return m_splitter->GetSplitterPos(); }), 120);
    // Far below the window the bar stops at 300 - 4 = 296, which leaves the lower pane no height.
    mouse(WM_MOUSEMOVE, {50, 900});
    mouse(WM_LBUTTONUP, {50, 900});
    // Sent after the release, so it must not move the bar any more.
    mouse(WM_MOUSEMOVE, {50, 20});
    EXPECT_EQ(m_ui.OnUi([&] { return m_splitter->GetSplitterPos(); }), 296);
    EXPECT_EQ(PaneRect(m_bottom).top, 300);
}

}  // namespace
