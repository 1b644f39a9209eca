/*
 * Drives a subclassed list view with mouse input and window messages, and checks what it passes on
 * to its host. The host here only records: every callback adds to a list or counter that the tests
 * read afterwards. Painting is compared with a stored picture, and the accessible object is asked
 * for the host's texts, also after the window is gone.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/toolkit/controls/ListView.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Painting.h"
#include "platform/ui/WindowPos.h"
#include "tests/platform/toolkit/ListViewHost.h"
#include "tests/support/ReferenceImage.h"
#include "tests/support/UiHarness.h"
#include "ui/kit/controls/CHostedListView.h"

namespace {

using namespace plat;

struct Host : CListViewHostDialog {
    explicit Host(test::ListViewHost& list) : list(list) {}
    void OnItemDoubleClick(int index, const RECT& row, POINT point) override {
        doubleClicks.push_back({index, row, point});
    }
    // The selection is copied during the callback, because the tests must know what was selected
    // when the menu was asked for, not what is selected later.
    void OnContextMenu(int x, int y, bool fromMouse) override { menus.push_back({x, y, fromMouse, list.Selected()}); }
    void OnScrollTracking(bool tracking) override { tracking ? ++tracked : ++untracked; }
    HWND GetParentHwnd() override { return list.Host().Window(); }
    int GetItemCount() override { return 10; }
    std::wstring GetAccessibleName() override { return L"Contacts"; }
    std::wstring GetItemText(int index) override { return L"Row " + std::to_wstring(index); }

    struct DoubleClick {
        int index;
        RECT row;
        POINT point;
    };
    struct Menu {
        int x;
        int y;
        bool fromMouse;
        std::vector<int> selectedThen;
    };
    test::ListViewHost& list;
    std::vector<DoubleClick> doubleClicks;
    std::vector<Menu> menus;
    int tracked = 0;
    int untracked = 0;
};

class HostedListViewTest : public testing::Test {
protected:
    HostedListViewTest() {
        // From here on the list's messages pass through m_view, which needs the host set before a
        // test sends input.
        m_view.SubclassWindow(m_list.List());
        m_view.SetHost(m_host);
    }

    void RightClick(int row) {
        POINT point = m_list.RowPoint(row);
        // Injected mouse input takes screen coordinates, while RowPoint gives a point in the list.
        // Running the queue dry means the menu callback has been made by the time this returns.
        ClientToScreen(m_list.List(), &point);
        InjectMouse(WM_RBUTTONDOWN, point);
        InjectMouse(WM_RBUTTONUP, point);
        test::RunQueueUntilIdle();
    }

    // Declared first because m_host keeps a reference to it and m_view subclasses its window;
    // destruction runs in reverse, so the list outlives both.
    test::ListViewHost m_list{0, 3, 150};
    std::shared_ptr<Host> m_host = std::make_shared<Host>(m_list);
    CHostedListView m_view{nullptr, "contacts"};
};

TEST_F(HostedListViewTest, ARightClickOnAnUnselectedRowSelectsOnlyItBeforeTheMenu) {
    m_list.SetState(0, LVIS_SELECTED, LVIS_SELECTED);
    m_list.SetState(1, LVIS_SELECTED, LVIS_SELECTED);
    RightClick(2);
    ASSERT_EQ(m_host->menus.size(), 1u);
    EXPECT_EQ(m_host->menus[0].selectedThen, std::vector<int>{2});
    EXPECT_TRUE(m_host->menus[0].fromMouse);
    EXPECT_EQ(m_list.Focused(), 2);
    // Row 2 is still selected from the click before, so this makes the selection {0, 2}, and the
    // next click lands inside it.
    m_list.SetState(0, LVIS_SELECTED, LVIS_SELECTED);
    RightClick(0);
    ASSERT_EQ(m_host->menus.size(), 2u);
    EXPECT_EQ(m_host->menus[1].selectedThen, (std::vector<int>{0, 2})) << "a selected row keeps the selection";
    // A position of −1 is how Windows marks a context menu asked for with the keyboard.
    SendMessage(m_list.List(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_list.List()), -1);
    ASSERT_EQ(m_host->menus.size(), 3u);
    EXPECT_FALSE(m_host->menus[2].fromMouse) << "from the keyboard";
}

TEST_F(HostedListViewTest, ADoubleClickHandsTheRowAcrossTheListToTheHost) {
    const POINT point = m_list.RowPoint(2);
    SendMessage(m_list.List(), WM_LBUTTONDBLCLK, 0, MAKELPARAM(point.x, point.y));
    // The list is 150 high and y = 140 is below its last row: the host is still told, with index
    // −1.
    SendMessage(m_list.List(), WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 140));
    ASSERT_EQ(m_host->doubleClicks.size(), 2u);
    EXPECT_EQ(m_host->doubleClicks[0].index, 2);
    RECT client{};
    GetClientRect(m_list.List(), &client);
    EXPECT_EQ(m_host->doubleClicks[0].row.left, 0);
    EXPECT_EQ(m_host->doubleClicks[0].row.right, client.right);
    EXPECT_LE(m_host->doubleClicks[0].row.top, point.y);
    EXPECT_GT(m_host->doubleClicks[0].row.bottom, point.y);
    EXPECT_EQ(m_host->doubleClicks[1].index, -1) << "below the rows";
}

TEST_F(HostedListViewTest, ScrollTimersReachTheHost) {
    // The four timers cause three callbacks, one reporting tracking and two its end.
    for (WPARAM timer : {3, 4, 5, 8}) {
        SendMessage(m_list.List(), WM_TIMER, timer, 0);
    }
    EXPECT_EQ(m_host->tracked, 1);
    EXPECT_EQ(m_host->untracked, 2);
}

TEST_F(HostedListViewTest, PaintsThroughItsBackBufferAsTheListPaintsItself) {
    const std::unique_ptr<BitmapObject> direct(RenderWindow(m_list.List()));
    // Growing by one pixel and shrinking back puts the view through two size changes, so the later
    // rendering also covers a back buffer that had to follow them.
    SetWindowPos(m_list.List(), nullptr, 0, 0, 200, 151, SWP_NOMOVE | SWP_NOZORDER);
    SetWindowPos(m_list.List(), nullptr, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER);
    InvalidateRect(m_list.List(), nullptr, true);
    // Sends the paint message at once instead of waiting for the queue.
    UpdateWindow(m_list.List());
    const std::unique_ptr<BitmapObject> buffered(RenderWindow(m_list.List()));
    ASSERT_TRUE(direct && buffered);
    // Both renderings are held to the same picture, so a difference between the two ways of
    // painting fails one of them.
    EXPECT_TRUE(test::MatchesReference(*direct, TALVIK_UI_KIT_REFERENCES "/hosted-list.png"));
    EXPECT_TRUE(test::MatchesReference(*buffered, TALVIK_UI_KIT_REFERENCES "/hosted-list.png"));
}

TEST_F(HostedListViewTest, AnswersScreenReadersWithTheHostsTexts) {
    void* object = nullptr;
    ASSERT_EQ(AccessibleObjectFromWindow(m_list.List(), OBJID_CLIENT, IID::IAccessible, &object), S_OK);
    auto* proxy = static_cast<IAccessible*>(object);
    std::wstring name;
    // Child ids start at 1, as 0 is the list itself, so id 3 is the row with index 2.
    proxy->get_accName(VariantI4(3), &name);
    EXPECT_EQ(name, L"Row 2");
    DestroyWindow(m_list.List());
    LONG count = 0;
    // The proxy outlives the window and answers with an error instead of reaching into it; the
    // test still has to release its reference.
    EXPECT_EQ(proxy->get_accChildCount(&count), CO_E_OBJNOTCONNECTED);
    proxy->Release();
}

}  // namespace
