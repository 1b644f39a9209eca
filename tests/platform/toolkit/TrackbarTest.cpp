/*
 * Exercises a trackbar with keys, drags and clicks, and checks both its position and the scroll
 * messages its parent receives. Make builds a bar with the range 0 to 100 at position 50, and the
 * tests compare what arrives from then on. A horizontal bar reports through WM_HSCROLL and a
 * vertical one through WM_VSCROLL, and a finished action closes with TB_ENDTRACK.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/toolkit/controls/Trackbar.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "tests/platform/toolkit/ControlHost.h"

namespace {

using namespace plat;

class Trackbar : public ::testing::Test {
protected:
    // 116 pixels wide: a channel of 100 pixels, one per position of the range 0..100.
    HWND Make(DWORD style = TBS_AUTOTICKS, RECT rect = {10, 10, 126, 40}) {
        HWND bar = m_host.Create(TRACKBAR_CLASS, style, rect);
        SendMessage(bar, TBM_SETRANGE, 1, MAKELPARAM(0, 100));
        SendMessage(bar, TBM_SETPOS, 1, 50);
        // Press names no window, so the keys go to whichever has the focus.
        SetFocus(bar);
        // Drops what the setup itself caused, so that exact lists can be compared.
        m_host.Notices().clear();
        return bar;
    }
    static LRESULT Pos(HWND bar) { return SendMessage(bar, TBM_GETPOS, 0, 0); }

    test::ControlHost m_host;
};

TEST_F(Trackbar, KeysMoveTheThumbAndTellTheParent) {
    HWND bar = Make();
    struct Case {
        UINT vk;
        WORD code;
        LRESULT pos;
    };
    // The cases share one bar and build on each other: 50, 51, 50, 70, 50, 100, 100, 0, 0. A page
    // is 20 here. Down at 100 and Left at 0 move nothing, yet the parent still hears of them.
    const std::vector<Case> cases = {
        {VK_RIGHT, TB_LINEDOWN, 51}, {VK_UP, TB_LINEUP, 50},      {VK_NEXT, TB_PAGEDOWN, 70}, {VK_PRIOR, TB_PAGEUP, 50},
        {VK_END, TB_BOTTOM, 100},    {VK_DOWN, TB_LINEDOWN, 100}, {VK_HOME, TB_TOP, 0},       {VK_LEFT, TB_LINEUP, 0},
    };
    for (const auto& c : cases) {
        m_host.Notices().clear();
        m_host.Press(c.vk);
        EXPECT_EQ(Pos(bar), c.pos) << c.vk;
        const std::vector<test::Notice> expected = {{WM_HSCROLL, c.code, bar, 0}, {WM_HSCROLL, TB_ENDTRACK, bar, 0}};
        EXPECT_EQ(m_host.Notices(), expected) << c.vk;
    }
}

TEST_F(Trackbar, DraggingTheThumbTracksAndEndsWithItsPosition) {
    HWND bar = Make();
    RECT thumb;
    RECT channel;
    SendMessage(bar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    SendMessage(bar, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    // Gripped in its middle, the thumb's centre follows the pointer, so 80 pixels into the channel
    // of 100 means position 80.
    const POINT grip{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
    m_host.Mouse(WM_LBUTTONDOWN, bar, grip);
    m_host.Mouse(WM_MOUSEMOVE, bar, {channel.left + 80, grip.y});
    m_host.Mouse(WM_MOUSEMOVE, bar, {channel.right + 50, grip.y});  // beyond the end: held at the maximum
    m_host.Mouse(WM_LBUTTONUP, bar, {channel.right + 50, grip.y});
    const std::vector<test::Notice> expected = {{WM_HSCROLL, TB_THUMBTRACK, bar, 80},
                                                {WM_HSCROLL, TB_THUMBTRACK, bar, 100},
                                                {WM_HSCROLL, TB_THUMBPOSITION, bar, 100},
                                                {WM_HSCROLL, TB_ENDTRACK, bar, 0}};
    EXPECT_EQ(m_host.Notices(), expected);
    EXPECT_EQ(Pos(bar), 100);
    // The drag holds the mouse capture, and letting go of the button must give it back.
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Trackbar, AClickBesideTheThumbMovesAPageTowardsIt) {
    HWND bar = Make();
    SendMessage(bar, TBM_SETPAGESIZE, 0, 5);
    RECT channel;
    SendMessage(bar, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    // Two pixels from the channel's end is far from the thumb in the middle. With a page of 5 this
    // goes from 50 to 45, and the click at the other end goes back to 50.
    m_host.Click(bar, {channel.left + 2, channel.top});
    EXPECT_EQ(Pos(bar), 45);
    m_host.Click(bar, {channel.right - 2, channel.top});
    EXPECT_EQ(Pos(bar), 50);
    EXPECT_EQ(m_host.Codes(WM_HSCROLL), (std::vector<UINT>{TB_PAGEUP, TB_ENDTRACK, TB_PAGEDOWN, TB_ENDTRACK}));
}

TEST_F(Trackbar, KeepsItsPositionWithinASignedRange) {
    HWND bar = Make(TBS_VERT, {10, 10, 40, 126});
    // Both limits travel as 16-bit words: -20 is packed as 0xFFEC and has to be read back as a
    // signed number.
    SendMessage(bar, TBM_SETRANGE, 1, MAKELPARAM(-20, 20));
    EXPECT_EQ(SendMessage(bar, TBM_GETRANGEMIN, 0, 0), -20);
    EXPECT_EQ(Pos(bar), 20);  // 50 no longer fits
    SendMessage(bar, TBM_SETPOS, 1, -99);
    EXPECT_EQ(Pos(bar), -20);
    // Down raises the value on a vertical bar too, from -20 to -19.
    m_host.Press(VK_DOWN);
    EXPECT_EQ(m_host.Codes(WM_VSCROLL), (std::vector<UINT>{TB_LINEDOWN, TB_ENDTRACK}));
    EXPECT_EQ(Pos(bar), -19);
}

}  // namespace
