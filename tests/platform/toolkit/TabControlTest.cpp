/*
 * Drives a tab control with mouse, keys and messages inside a host window that records its
 * notifications and answers them. The fixture fills it with three tabs, gives it the focus and
 * then empties the record, so a test sees only what it causes itself. Setting m_refuse makes the
 * host turn down changes of the selection that the user asks for.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/toolkit/controls/Tab.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowPos.h"
#include "tests/platform/toolkit/ControlHost.h"

namespace {

using namespace plat;

class TabControl : public ::testing::Test {
protected:
    TabControl() {
        m_tabs = m_host.Create(WC_TABCONTROL, WS_TABSTOP, {10, 10, 310, 210});
        // Each text is copied into a wstring because pszText needs a writable buffer. Its length
        // goes along as lParam, for a later test to find again.
        for (std::wstring text : {L"TX (PC to Radio)", L"RX (Radio to PC)", L"Third"}) {
            TCITEM item;
            item.mask = TCIF_TEXT | TCIF_PARAM;
            item.pszText = text.data();
            item.lParam = static_cast<LPARAM>(text.size());
            // An index beyond the last tab appends, so 99 keeps the order of the list.
            SendMessage(m_tabs, TCM_INSERTITEMW, 99, reinterpret_cast<LPARAM>(&item));
        }
        // m_refuse is read when the notification arrives, so a test may set it after the fixture
        // is built. A nonzero answer refuses the change.
        m_host.answer = [this](const NMHDR& header) -> LRESULT {
            return header.code == TCN_SELCHANGING ? m_refuse : 0;
        };
        SetFocus(m_tabs);
        m_host.Notices().clear();
    }
    LRESULT Selection() const { return SendMessage(m_tabs, TCM_GETCURSEL, 0, 0); }
    // Taken from the tab's real rectangle, so that clicks hit it whatever width the font gives it.
    POINT Middle(int index) const {
        RECT rect;
        SendMessage(m_tabs, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
        return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }

    test::ControlHost m_host;
    HWND m_tabs;
    LRESULT m_refuse = 0;
};

TEST_F(TabControl, AClickOrAnArrowMovesTheSelectionWithNotifications) {
    EXPECT_EQ(Selection(), 0);
    m_host.Click(m_tabs, Middle(2));
    EXPECT_EQ(Selection(), 2);
    m_host.Press(VK_LEFT);
    EXPECT_EQ(Selection(), 1);
    // The selection went from 0 to 2 by the click and to 1 by the arrow, with one pair of
    // notifications for each move.
    EXPECT_EQ(m_host.Codes(WM_NOTIFY),
              (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE, TCN_SELCHANGING, TCN_SELCHANGE}));
    m_host.Notices().clear();
    m_host.Click(m_tabs, Middle(1));  // the selected tab: nothing happens
    EXPECT_TRUE(m_host.Notices().empty());
}

TEST_F(TabControl, ARefusedSelChangingKeepsTheTab) {
    m_refuse = 1;
    m_host.Click(m_tabs, Middle(1));
    m_host.Press(VK_RIGHT);
    EXPECT_EQ(Selection(), 0);
    // Both attempts are asked about, and neither is followed by TCN_SELCHANGE.
    EXPECT_EQ(m_host.Codes(WM_NOTIFY), (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGING}));
    EXPECT_EQ(SendMessage(m_tabs, TCM_SETCURSEL, 2, 0), 0);  // the program's own choice is not asked about
    EXPECT_EQ(Selection(), 2);
}

TEST_F(TabControl, AdjustRectGoesBetweenWindowAndDisplayArea) {
    RECT window{10, 10, 310, 210};
    RECT display = window;
    // A wParam of 0 goes from the window's rectangle to the display area inside it and 1 goes
    // back; the round trip must give exactly the rectangle it began with.
    SendMessage(m_tabs, TCM_ADJUSTRECT, 0, reinterpret_cast<LPARAM>(&display));
    RECT tab;
    SendMessage(m_tabs, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&tab));
    EXPECT_GT(display.top, window.top + tab.bottom);  // below the row of tabs
    EXPECT_GT(display.left, window.left);
    EXPECT_LT(display.right, window.right);
    SendMessage(m_tabs, TCM_ADJUSTRECT, 1, reinterpret_cast<LPARAM>(&display));
    EXPECT_EQ(display, window);
}

TEST_F(TabControl, PaddingWidensAndHeightensEveryTab) {
    RECT before[2];
    for (int i = 0; i < 2; ++i) {
        SendMessage(m_tabs, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&before[i]));
    }
    // The low word is the padding at the left and right, the high word that at the top and bottom.
    // Both count twice: 2 * (16 - 6) = 20 and 2 * (10 - 4) = 12.
    SendMessage(m_tabs, TCM_SETPADDING, 0, MAKELPARAM(16, 10));
    RECT after[2];
    for (int i = 0; i < 2; ++i) {
        SendMessage(m_tabs, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&after[i]));
        EXPECT_EQ(after[i].right - after[i].left, before[i].right - before[i].left + 20);  // 6 became 16 a side
        EXPECT_EQ(after[i].bottom - after[i].top, before[i].bottom - before[i].top + 12);  // 4 became 10
    }
    // The second tab has moved along with the wider first one, and no gap opens between them.
    EXPECT_EQ(after[1].left, after[0].right);
}

TEST_F(TabControl, KeepsItsItemsInOrder) {
    TCITEM item;
    item.mask = TCIF_TEXT | TCIF_PARAM;
    // Room for five characters and the null, so the longer text is cut to "RX (R".
    wchar_t buffer[6] = {};
    item.pszText = buffer;
    item.cchTextMax = 6;
    ASSERT_TRUE(SendMessage(m_tabs, TCM_GETITEMW, 1, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(std::wstring(buffer), L"RX (R");
    // The length of the full text "RX (Radio to PC)", which the cut doesn't touch.
    EXPECT_EQ(item.lParam, 16);
    TCHITTESTINFO hit;
    hit.pt = Middle(2);
    EXPECT_EQ(SendMessage(m_tabs, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 2);
    EXPECT_EQ(hit.flags, TCHT_ONITEM);
    SendMessage(m_tabs, TCM_SETCURSEL, 2, 0);
    SendMessage(m_tabs, TCM_DELETEITEM, 0, 0);
    // The same tab is still selected; its index fell from 2 to 1 when the one at 0 went.
    EXPECT_EQ(Selection(), 1);
    EXPECT_EQ(SendMessage(m_tabs, TCM_GETITEMCOUNT, 0, 0), 2);
}

}  // namespace
