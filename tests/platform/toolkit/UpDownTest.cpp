/*
 * Checks an up-down control paired with an edit box: where it sits, how keys and clicks step its
 * position, and how the parent can refuse a step. Before a step the control sends UDN_DELTAPOS to
 * the host, whose answer stores the delta and returns m_refuse; a test sets that to 1 to veto. The
 * focus starts in the edit box, because the control picks up the arrow keys from there.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/toolkit/controls/Edit.h"
#include "platform/toolkit/controls/SystemClasses.h"
#include "platform/toolkit/controls/UpDown.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowPos.h"
#include "tests/platform/toolkit/ControlHost.h"

namespace {

using namespace plat;

class UpDown : public ::testing::Test {
protected:
    UpDown() {
        RegisterSystemClasses();
        // Made before the up-down, because UDS_AUTOBUDDY takes the preceding window as buddy.
        m_buddy = m_host.Create(WC_EDIT, ES_NUMBER, {10, 10, 110, 30}, 1);
        m_upDown = m_host.Create(UPDOWN_CLASS, UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_ARROWKEYS, {0, 0, 10, 10}, 2);
        SendMessage(m_upDown, UDM_SETRANGE32, 0, 2000);
        m_host.answer = [this](const NMHDR& header) -> LRESULT {
            // Reads any notification as NMUPDOWN without looking at its code, so the host should
            // hold no control that sends other kinds.
            const auto& notice = reinterpret_cast<const NMUPDOWN&>(header);
            m_deltas.push_back(notice.iDelta);
            return m_refuse;
        };
        SetFocus(m_buddy);
        m_host.Notices().clear();
    }
    LRESULT Pos() const { return SendMessage(m_upDown, UDM_GETPOS32, 0, 0); }

    test::ControlHost m_host;
    HWND m_buddy;
    HWND m_upDown;
    std::vector<int> m_deltas;
    LRESULT m_refuse = 0;
};

TEST_F(UpDown, SitsAtItsBuddysRightAndTakesItsArrowKeys) {
    EXPECT_EQ(SendMessage(m_upDown, UDM_GETBUDDY, 0, 0), reinterpret_cast<LRESULT>(m_buddy));
    RECT buddy;
    RECT arrows;
    GetWindowRect(m_buddy, &buddy);
    GetWindowRect(m_upDown, &arrows);
    EXPECT_EQ(arrows.left, buddy.right);
    // The host's client area starts at x = 100 and the box's original right edge was 110, which
    // gives 210. The box has been narrowed to make room.
    EXPECT_EQ(arrows.right, 210);  // within the buddy's old rectangle (100 + 10 of the host's client at 100)
    EXPECT_EQ(arrows.bottom - arrows.top, buddy.bottom - buddy.top);

    m_host.Press(VK_UP);
    m_host.Press(VK_UP);
    EXPECT_EQ(Pos(), 2);
    const std::vector<test::Notice> expected = {{WM_NOTIFY, UDN_DELTAPOS, m_upDown, 0},
                                                {WM_VSCROLL, SB_THUMBPOSITION, m_upDown, 1},
                                                {WM_VSCROLL, SB_ENDSCROLL, m_upDown, 1}};
    // Just the first press is compared: the question, the move to 1, the end.
    EXPECT_EQ(std::vector<test::Notice>(m_host.Notices().begin(), m_host.Notices().begin() + 3), expected);
    EXPECT_EQ(GetWindowText(m_buddy), L"");  // the keys never reach the box as text or movement
}

TEST_F(UpDown, TellsEveryStepEvenAtTheEndOfItsRange) {
    // The position is 0 already, so the delta of -1 is announced and then held back by the range.
    m_host.Press(VK_DOWN);
    EXPECT_EQ(m_deltas, std::vector<int>{-1});
    EXPECT_EQ(Pos(), 0);
    SendMessage(m_upDown, UDM_SETPOS32, 0, 2000);
    m_host.Press(VK_UP);
    EXPECT_EQ(m_deltas, (std::vector<int>{-1, 1}));
    EXPECT_EQ(Pos(), 2000);
}

TEST_F(UpDown, ARefusedDeltaKeepsThePosition) {
    SendMessage(m_upDown, UDM_SETPOS32, 0, 100);
    m_refuse = 1;
    RECT client;
    GetClientRect(m_upDown, &client);
    // The top half steps up, the bottom half steps down.
    m_host.Click(m_upDown, {client.right / 2, 1});
    EXPECT_EQ(Pos(), 100);
    EXPECT_EQ(m_deltas, std::vector<int>{1});
    // No SB_THUMBPOSITION comes, because the position did not change.
    EXPECT_EQ(m_host.Codes(WM_VSCROLL), std::vector<UINT>{SB_ENDSCROLL});

    m_refuse = 0;
    m_host.Click(m_upDown, {client.right / 2, client.bottom - 1});
    EXPECT_EQ(Pos(), 99);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(UpDown, WrapsAroundWhenAskedTo) {
    HWND wrapping = m_host.Create(UPDOWN_CLASS, UDS_WRAP, {200, 10, 220, 40}, 3);
    // UDM_SETRANGE has the maximum in the low word and the minimum in the high word, so this is 0
    // to 3.
    SendMessage(wrapping, UDM_SETRANGE, 0, MAKELPARAM(3, 0));
    SendMessage(wrapping, UDM_SETPOS, 0, MAKELPARAM(3, 0));
    // Up from 3 wraps to 0, and the click in the lower half then wraps back to 3.
    m_host.Click(wrapping, {5, 2});
    EXPECT_EQ(SendMessage(wrapping, UDM_GETPOS32, 0, 0), 0);
    m_host.Click(wrapping, {5, 28});
    EXPECT_EQ(SendMessage(wrapping, UDM_GETPOS32, 0, 0), 3);
}

}  // namespace
