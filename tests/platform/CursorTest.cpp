#include "platform/ui/Cursor.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/kernel/Thread.h"
#include "platform/kernel/VirtualClock.h"
#include "platform/system/Resources.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "tests/platform/TestWindow.h"

namespace {

using namespace plat;

struct Asked {
    HWND hwnd;
    WPARAM wParam;
    LPARAM lParam;
};

TEST(Cursors, LoadCursorGivesTheSharedSystemCursorsAndNoOther) {
    const HCURSOR arrow = LoadCursor(IDC_ARROW);
    const HCURSOR wait = LoadCursor(IDC_WAIT);
    const HCURSOR no = LoadCursor(IDC_NO);
    const HCURSOR hand = LoadCursor(IDC_HAND);
    for (HCURSOR cursor : {arrow, wait, no, hand}) {
        EXPECT_NE(cursor, nullptr);
    }
    EXPECT_NE(hand, arrow);
    EXPECT_NE(arrow, wait);
    EXPECT_NE(wait, no);
    EXPECT_NE(arrow, no);
    EXPECT_EQ(LoadCursor(IDC_WAIT), wait);
    SetLastError(0);
    EXPECT_EQ(LoadCursor(32513), nullptr);  // the text cursor, which nothing here shows
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
}

// A window and a child under the mouse; the window answers WM_SETCURSOR itself while it is busy.
class CursorOverWindows : public ::testing::Test {
protected:
    void SetUp() override {
        SetCursor(LoadCursor(IDC_ARROW));
        m_parent = m_windows.Make({.style = WS_POPUP | WS_VISIBLE, .rect = {0, 0, 200, 200}});
        m_child = m_windows.Make({.style = WS_CHILD | WS_VISIBLE, .rect = {10, 10, 110, 110}, .parent = m_parent});
    }
    void TearDown() override { SetCursor(LoadCursor(IDC_ARROW)); }

    void MoveTo(POINT at) {
        InjectMouse(WM_MOUSEMOVE, at);
        test::RunQueueUntilIdle();
    }

    ScopedVirtualClock m_clock;
    bool m_busy = false;
    std::vector<Asked> m_asked;
    std::vector<UINT> m_childMessages;
    test::Handler m_handler = [this](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
        if (hwnd == m_child && (message == WM_SETCURSOR || message == WM_MOUSEMOVE)) {
            m_childMessages.push_back(message);
        }
        if (message == WM_SETCURSOR) {
            m_asked.push_back({hwnd, wParam, lParam});
            if (hwnd == m_parent && m_busy) {
                SetCursor(LoadCursor(IDC_WAIT));
                handled = true;
                return LRESULT(1);
            }
        }
        return LRESULT(0);
    };
    test::TestWindows m_windows{&m_handler};
    HWND m_parent = nullptr;
    HWND m_child = nullptr;
};

TEST_F(CursorOverWindows, AMoveAsksTheWindowUnderItAndThenItsParentBeforeTheWindowHearsOfTheMouse) {
    SetCursor(LoadCursor(IDC_NO));
    MoveTo({50, 50});
    EXPECT_EQ(m_childMessages, (std::vector<UINT>{WM_SETCURSOR, WM_MOUSEMOVE}));
    ASSERT_EQ(m_asked.size(), 2u);
    const LPARAM where = MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);
    EXPECT_EQ(m_asked[0].hwnd, m_child);
    EXPECT_EQ(m_asked[1].hwnd, m_parent) << "the child's default asks its parent first";
    for (const Asked& asked : m_asked) {
        EXPECT_EQ(asked.wParam, reinterpret_cast<WPARAM>(m_child));
        EXPECT_EQ(asked.lParam, where);
    }
    EXPECT_EQ(GetCursor(), LoadCursor(IDC_ARROW)) << "a class without a cursor shows the arrow";
}

// A control passing the mouse on to its parent posts the message: that is no move of the pointer.
TEST_F(CursorOverWindows, APostedMouseMessageAsksForNoCursor) {
    SetCursor(LoadCursor(IDC_NO));
    PostMessage(m_child, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    test::RunQueueUntilIdle();
    EXPECT_EQ(m_childMessages, std::vector<UINT>{WM_MOUSEMOVE});
    EXPECT_EQ(GetCursor(), LoadCursor(IDC_NO));
}

TEST_F(CursorOverWindows, ABusyParentKeepsItsHourglassOverItsChildren) {
    m_busy = true;
    MoveTo({50, 50});
    EXPECT_EQ(GetCursor(), LoadCursor(IDC_WAIT));
    m_busy = false;
    MoveTo({60, 60});
    EXPECT_EQ(GetCursor(), LoadCursor(IDC_ARROW));
}

TEST_F(CursorOverWindows, AWindowHoldingTheCaptureIsNotAsked) {
    SetCapture(m_child);
    SetCursor(LoadCursor(IDC_NO));
    MoveTo({150, 150});
    EXPECT_TRUE(m_asked.empty());
    EXPECT_EQ(GetCursor(), LoadCursor(IDC_NO));
    ReleaseCapture();
}

TEST_F(CursorOverWindows, TheClassCursorShowsOverTheClientAreaAndSetCursorGivesThePreviousOne) {
    static const bool registered = [] {
        WNDCLASS windowClass;
        windowClass.lpfnWndProc = DefWindowProc;
        windowClass.lpszClassName = L"TalvikRefusingDrop";
        windowClass.hCursor = LoadCursor(IDC_NO);
        return RegisterClass(&windowClass);
    }();
    ASSERT_TRUE(registered);
    HWND refusing =
        CreateWindowEx(0, L"TalvikRefusingDrop", L"", WS_POPUP | WS_VISIBLE, 300, 0, 50, 50, nullptr, 0, nullptr);
    MoveTo({320, 20});
    EXPECT_EQ(GetCursor(), LoadCursor(IDC_NO));
    EXPECT_EQ(SetCursor(LoadCursor(IDC_WAIT)), LoadCursor(IDC_NO));
    EXPECT_EQ(GetCursor(), LoadCursor(IDC_WAIT));
    DestroyWindow(refusing);
}

}  // namespace
