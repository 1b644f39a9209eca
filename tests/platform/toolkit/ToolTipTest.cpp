/*
 * Drives a tooltip by mouse moves, relayed messages and tracking commands, and checks when it
 * appears, what it says, where it stands and when it goes. The fixture sets up an edit box as
 * target, the tooltip with a delay of 500 ms, and a host that answers requests for text. Wait
 * advances a virtual clock and then runs the queue, so timers that came due are handled before the
 * next check. The notices collected by the host tell in which order the tip asked, showed and
 * popped.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel/VirtualClock.h"
#include "platform/toolkit/controls/Edit.h"
#include "platform/toolkit/controls/SystemClasses.h"
#include "platform/toolkit/controls/ToolTip.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowPos.h"
#include "tests/platform/toolkit/ControlHost.h"

namespace {

using namespace plat;

class ToolTip : public ::testing::Test {
protected:
    ToolTip() {
        RegisterSystemClasses();
        m_target = m_host.Create(WC_EDIT, 0, {10, 10, 110, 40});
        m_tip = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, L"", WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0, 0,
                               m_host.Window(), 0, nullptr);
        SendMessage(m_tip, TTM_SETDELAYTIME, TTDT_AUTOMATIC, 500);
        // The header is the first member of NMTTDISPINFO, so once the code has told which
        // structure it is, the reference can be cast back to the whole. The const is cast away
        // because the answer travels in that structure. A string literal outlives the call, so the
        // pointer stays valid.
        m_host.answer = [](const NMHDR& header) -> LRESULT {
            if (header.code == TTN_GETDISPINFOW) {
                const_cast<NMTTDISPINFO&>(reinterpret_cast<const NMTTDISPINFO&>(header)).lpszText =
                    const_cast<wchar_t*>(L"Setting locked by admin");
            }
            return 0;
        };
    }
    // Runs before the members are destroyed, so the host and the clock still exist while the tip
    // goes.
    ~ToolTip() override { DestroyWindow(m_tip); }

    void AddTool(UINT flags, HWND window, UINT_PTR id, RECT rect, wchar_t* text) {
        TOOLINFO tool;
        tool.uFlags = flags;
        tool.hwnd = window;
        tool.uId = id;
        tool.rect = rect;
        tool.lpszText = text;
        // A fatal assertion leaves this helper but not the test that called it.
        ASSERT_TRUE(SendMessage(m_tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)));
    }
    void MoveMouse(HWND hwnd, POINT client) { m_host.Mouse(WM_MOUSEMOVE, hwnd, client); }
    void Wait(std::uint64_t ms) {
        m_clock->Advance(ms);
        test::RunQueueUntilIdle();
    }
    bool Showing() const { return IsWindowVisible(m_tip); }

    // Declared ahead of the host, so virtual time is in force before the host is built and until
    // after it is gone.
    ScopedVirtualClock m_clock;
    test::ControlHost m_host;
    HWND m_target;
    HWND m_tip;
};

TEST_F(ToolTip, AppearsAfterItsDelayAndGoesWhenTheMouseLeaves) {
    std::wstring text = L"Clear";
    // With TTF_IDISHWND the id is the target's handle, and with TTF_SUBCLASS the tooltip sees the
    // target's mouse messages by itself, so this test relays nothing.
    AddTool(TTF_IDISHWND | TTF_SUBCLASS, m_host.Window(), reinterpret_cast<UINT_PTR>(m_target), {}, text.data());
    MoveMouse(m_target, {5, 5});
    // 499 ms is one short of the delay; the single millisecond after it reaches 500.
    Wait(499);
    EXPECT_FALSE(Showing());
    Wait(1);
    ASSERT_TRUE(Showing());
    EXPECT_EQ(GetWindowText(m_tip), L"Clear");
    EXPECT_EQ(m_host.Codes(WM_NOTIFY), std::vector<UINT>{TTN_SHOW});

    MoveMouse(m_host.Window(), {300, 250});  // off the tool, onto a window that relays nothing
    Wait(100);
    EXPECT_FALSE(Showing());
    EXPECT_EQ(m_host.Codes(WM_NOTIFY), (std::vector<UINT>{TTN_SHOW, TTN_POP}));
}

TEST_F(ToolTip, LeavingBeforeTheDelayShowsNothing) {
    std::wstring text = L"Clear";
    AddTool(TTF_IDISHWND | TTF_SUBCLASS, m_host.Window(), reinterpret_cast<UINT_PTR>(m_target), {}, text.data());
    MoveMouse(m_target, {5, 5});
    Wait(300);
    MoveMouse(m_host.Window(), {300, 250});
    // 300 + 1000 ms is well past the delay, so a timer that survived the leaving would show the
    // tip here.
    Wait(1000);
    EXPECT_FALSE(Showing());
    EXPECT_TRUE(m_host.Codes(WM_NOTIFY).empty());
}

TEST_F(ToolTip, RelayedRectangleToolAsksForItsTextAndPopsAfterItsTime) {
    // Without flags the tool is a rectangle in the host's client area, and the test must relay the
    // mouse messages itself. LPSTR_TEXTCALLBACKW makes the tip ask for its text through
    // TTN_GETDISPINFOW.
    AddTool(0, m_host.Window(), 7, {200, 100, 300, 200}, LPSTR_TEXTCALLBACKW);
    const POINT inside{250, 150};
    MoveMouse(m_host.Window(), inside);
    MSG relayed{m_host.Window(), WM_MOUSEMOVE, 0, MAKELPARAM(inside.x, inside.y), 0, {}};
    SendMessage(m_tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
    Wait(500);
    ASSERT_TRUE(Showing());
    EXPECT_EQ(GetWindowText(m_tip), L"Setting locked by admin");
    EXPECT_EQ(m_host.Codes(WM_NOTIFY), (std::vector<UINT>{TTN_GETDISPINFOW, TTN_SHOW}));
    // The time is asked of the control, so the test holds whatever the 500 ms setting makes of it.
    Wait(SendMessage(m_tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0));
    EXPECT_FALSE(Showing());

    SendMessage(m_tip, TTM_ACTIVATE, 0, 0);  // an inactive tooltip shows nothing
    MoveMouse(m_host.Window(), {10, 250});
    // The message still carries the point (250, 150) inside the tool, and 1000 ms is twice the
    // delay, so an active tip would appear.
    SendMessage(m_tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
    Wait(1000);
    EXPECT_FALSE(Showing());
}

TEST_F(ToolTip, TrackingTipShowsWhereItIsPutAndWrapsAtItsMaximumWidth) {
    std::wstring text(100, L'\0');
    AddTool(TTF_TRACK | TTF_TRANSPARENT | TTF_SUBCLASS, m_host.Window(), 0, {}, text.data());
    SendMessage(m_tip, TTM_SETMAXTIPWIDTH, 0, 80);
    std::wstring copied = L"Address copied to clipboard";
    // A tool is found by its hwnd and uId. The uId is not set here, so matching the tool added
    // with id 0 rests on the initial value in TOOLINFO.
    TOOLINFO tool;
    tool.hwnd = m_host.Window();
    tool.lpszText = copied.data();
    SendMessage(m_tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessage(m_tip, TTM_TRACKPOSITION, 0, MAKELPARAM(400, 320));
    SendMessage(m_tip, TTM_TRACKACTIVATE, 1, reinterpret_cast<LPARAM>(&tool));
    ASSERT_TRUE(Showing());
    RECT shown;
    GetWindowRect(m_tip, &shown);
    EXPECT_EQ(shown.left, 400);
    EXPECT_EQ(shown.top, 320);
    // The 80 limits the text; the other 8 pixels allow for what surrounds it.
    EXPECT_LE(shown.right - shown.left, 80 + 8);
    EXPECT_GT(shown.bottom - shown.top, 40);  // several lines

    SendMessage(m_tip, TTM_TRACKPOSITION, 0, MAKELPARAM(10, 20));
    GetWindowRect(m_tip, &shown);
    EXPECT_EQ(shown.left, 10);
    Wait(60000);  // a tracking tip stays until it is told to go
    EXPECT_TRUE(Showing());
    SendMessage(m_tip, TTM_TRACKACTIVATE, 0, reinterpret_cast<LPARAM>(&tool));
    EXPECT_FALSE(Showing());
    SendMessage(m_tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    EXPECT_EQ(SendMessage(m_tip, TTM_GETTOOLCOUNT, 0, 0), 0);
}

}  // namespace
