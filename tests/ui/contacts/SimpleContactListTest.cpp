/*
 * Tests the contact list's handling of mouse, keys, focus and dragging by subclassing a real list
 * view and recording what it asks of its callbacks. Input is injected at screen points and the
 * queue emptied after it, while time moves by advancing the host's clock, so limits can be tested
 * to the millisecond. The fixtures also play the owner: they answer the list view's click and drag
 * notifications by calling back into the list. The drag fixture replaces the drag answer of the
 * basic one, so there a press that moves becomes a drag instead of a recapture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/controls/ListView.h"
#include "platform/toolkit/controls/ListViewNotifications.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"
#include "tests/platform/toolkit/ListViewHost.h"
#include "tests/support/UiHarness.h"
#include "ui/contacts/lists/CSimpleContactList.h"
#include "ui/kit/lists/CContactsCb.h"

namespace {

using namespace plat;

// Records what the list asks of its host; a click at x below `zoneRight` lands on a zone that takes it.
struct RecordingCallbacks : CContactsCb {
    // With zoneRight at 0 no point inside the list is taken, so clicks reach the rows unless a
    // test widens the zone.
    bool OnRowClick(int x, int) override { return x < zoneRight; }
    bool OnRowDoubleClick(int, int) override { return false; }
    void OnMouseMove(int x, int y) override { moves.push_back({x, y}); }
    void OnDrop(int index) override { drops.push_back(index); }
    void OnActivate(int index) override { events.push_back("activate " + std::to_string(index)); }
    void OnBack() override { events.push_back("back"); }
    void OnRightKey(int index) override { events.push_back("right " + std::to_string(index)); }
    void OnHoldStart() override { events.push_back("hold start"); }
    void OnHoldEnd() override { events.push_back("hold end"); }
    // Rows have no key by default; the drag fixture turns keys on, and the picture of a drag is
    // drawn by key.
    std::string GetItemKey(int index) override { return keyed ? "row" + std::to_string(index) : std::string(); }
    bool RefusesDropOnItems() override { return refusesItems; }
    int GetRowHeight() override { return 20; }
    int GetHorizontalMargin() override { return 4; }
    int GetVerticalMargin() override { return 2; }
    void DrawRow(const std::shared_ptr<BUDDY_::CItem>&, HDC, const RECT&, bool, bool, bool, bool, bool, HWND) override {
    }
    void DrawRowByKey(const std::string& key, HDC, const RECT& rect, bool selected, bool, bool, bool live,
                      bool dragImage, HWND) override {
        // The last field is true only if selected, live and dragImage were all passed as true, so
        // one check covers the three.
        pictured.push_back({key, rect, selected && live && dragImage});
    }
    void ShowContextMenu(int index, int x, int y, bool byMouse) override {
        events.push_back("menu " + std::to_string(index) + (byMouse ? " mouse" : " keys"));
        menuAt = {x, y};
    }
    bool IsReorderDrag() override { return reorder; }
    // The default of -1 matches no row, so each row can be dragged until a test names one that
    // cannot; refusing works the same way for drops.
    bool CanDrag(int index) override { return index != undraggable; }
    bool CanDropOn(int index) override { return index != refusing; }

    struct Pictured {
        std::string key;
        RECT rect;
        bool asDragImage;
    };

    int zoneRight = 0;
    bool keyed = false;
    bool reorder = false;
    bool refusesItems = false;
    int undraggable = -1;
    int refusing = -1;
    std::vector<int> drops;
    std::vector<Pictured> pictured;
    std::vector<std::string> events;
    std::vector<POINT> moves;
    POINT menuAt{};
};

class SimpleContactList : public ::testing::Test {
protected:
    // The owner's part: the list view's click ends a press and its drag detection gives the capture back.
    SimpleContactList() {
        m_view.SubclassWindow(m_list.List());
        m_view.SetCallbacks(&m_callbacks);
        // The list keeps the address, so a test changes m_busy and the next cursor message sees
        // the new value.
        m_view.SetBusyFlag(&m_busy);
        // The host's earlier answer is kept and called at the end, so notifications are still
        // recorded after the owner's part is done.
        const auto record = m_list.Host().answer;
        m_list.Host().answer = [this, record](const NMHDR& header) {
            if (header.code == NM_CLICK) {
                m_view.OnButtonUp();
            } else if (header.code == LVN_BEGINDRAG) {
                m_view.Recapture();
            }
            return record(header);
        };
    }

    // The point is taken by value, because ClientToScreen converts it in place.
    POINT Screen(POINT client) {
        ClientToScreen(m_list.List(), &client);
        return client;
    }
    void Mouse(UINT message, POINT client) {
        InjectMouse(message, Screen(client));
        test::RunQueueUntilIdle();
    }
    void Wait(std::uint64_t ms) {
        // Nothing sleeps: the clock jumps ahead and the timers that have become due run while the
        // queue is emptied.
        m_list.Clock().Advance(ms);
        test::RunQueueUntilIdle();
    }
    // Below the last of the five rows.
    POINT Empty() { return {50, m_list.RowPoint(4).y + 40}; }

    // Declared before m_view and thus destroyed after it, so the window outlives the object that
    // subclasses it.
    test::ListViewHost m_list{0, 5, 150};
    RecordingCallbacks m_callbacks;
    CSimpleContactList m_view{nullptr, "contacts"};
    bool m_busy = false;
};

TEST_F(SimpleContactList, AButtonHeldOnARowForTheHoldTimeStartsOneHoldThatTheReleaseEnds) {
    // One millisecond short of 450 starts no hold, 450 starts it, and 5000 still gives a single
    // start.
    const struct {
        std::uint64_t heldMs;
        std::vector<std::string> events;
    } kCases[] = {
        {449, {}},
        {450, {"hold start", "hold end"}},
        {5000, {"hold start", "hold end"}},
    };
    for (const auto& test : kCases) {
        m_callbacks.events.clear();
        // The selection is cleared so that row 2 can be selected only by the press, which selects
        // it however short it is.
        m_list.SetState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        Mouse(WM_LBUTTONDOWN, m_list.RowPoint(2));
        Wait(test.heldMs);
        EXPECT_EQ(m_list.Selected(), std::vector<int>{2});
        Mouse(WM_LBUTTONUP, m_list.RowPoint(2));
        EXPECT_EQ(m_callbacks.events, test.events) << test.heldMs;
        EXPECT_FALSE(m_view.IsHolding());
        // Shows that no hold starts late, and keeps the next press from counting as a double
        // click.
        Wait(1000);
        EXPECT_EQ(m_callbacks.events, test.events) << test.heldMs;
    }
}

TEST_F(SimpleContactList, ACaptureTakenBackWithinTheLossTimeKeepsTheHoldAndOneLostForItEndsIt) {
    // A capture lost for 199 milliseconds can still be taken back; at 200 the hold has ended by
    // itself.
    const struct {
        std::uint64_t lostMs;
        bool recaptured;
        std::vector<std::string> events;
    } kCases[] = {
        {199, true, {"hold start"}},
        {200, false, {"hold start", "hold end"}},
    };
    for (const auto& test : kCases) {
        m_callbacks.events.clear();
        Mouse(WM_LBUTTONDOWN, m_list.RowPoint(1));
        Wait(CSimpleContactList::kHoldMs);
        // Giving the capture to the host takes it from the list, which starts the loss time.
        SetCapture(m_list.Host().Window());
        test::RunQueueUntilIdle();
        Wait(test.lostMs);
        if (test.recaptured) {
            m_view.Recapture();
            EXPECT_EQ(GetCapture(), m_list.List());
            // Far longer than the loss time: once the capture is back, the earlier loss must not
            // end the hold.
            Wait(1000);
        }
        EXPECT_EQ(m_callbacks.events, test.events) << test.lostMs;
        EXPECT_EQ(m_view.IsHolding(), test.recaptured);
        Mouse(WM_LBUTTONUP, m_list.RowPoint(1));
        // In the second case the host still has the capture; it is given up so that the next test
        // step starts without one.
        ReleaseCapture();
        test::RunQueueUntilIdle();
        EXPECT_EQ(m_callbacks.events.back(), "hold end");
    }
}

TEST_F(SimpleContactList, APressWhereNoRowIsSelectsNothingAndStartsNoHold) {
    // Row 3 is selected beforehand, so the empty selection below shows that the press cleared it.
    m_list.SetState(3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    Mouse(WM_LBUTTONDOWN, Empty());
    Wait(2000);
    EXPECT_TRUE(m_list.Selected().empty());
    Mouse(WM_LBUTTONUP, Empty());
    EXPECT_TRUE(m_callbacks.events.empty());
}

TEST_F(SimpleContactList, AClickThatAZoneTakesLeavesTheSelectionAndPressesNothing) {
    m_list.SetState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // The zone now covers the point pressed on row 3. Because the callback takes the click, row 0
    // stays selected and no hold starts, even after 2000 milliseconds.
    m_callbacks.zoneRight = 100;
    Mouse(WM_LBUTTONDOWN, m_list.RowPoint(3));
    Wait(2000);
    Mouse(WM_LBUTTONUP, m_list.RowPoint(3));
    EXPECT_EQ(m_list.Selected(), std::vector<int>{0});
    EXPECT_TRUE(m_callbacks.events.empty());
}

TEST_F(SimpleContactList, EachWheelNotchMovesTheSelectionOneRow) {
    m_list.Click(1);
    // From row 1, two notches down lead to 3 and one up to 2. A quarter notch still moves a whole
    // row, to 1, and a triple one moves a single row, to 2: the direction counts, not the size.
    const struct {
        int turn;
        int row;
    } kCases[] = {{-WHEEL_DELTA, 2}, {-WHEEL_DELTA, 3}, {WHEEL_DELTA, 2}, {WHEEL_DELTA / 4, 1}, {-3 * WHEEL_DELTA, 2}};
    for (const auto& test : kCases) {
        // The pointer stays over row 0 throughout, which shows that the move starts from the
        // selection and not from the row under the pointer.
        InjectWheel(test.turn, Screen(m_list.RowPoint(0)));
        test::RunQueueUntilIdle();
        EXPECT_EQ(m_list.Selected(), std::vector<int>{test.row}) << test.turn;
        EXPECT_EQ(m_list.Focused(), test.row) << test.turn;
    }
}

TEST_F(SimpleContactList, TheKeysOfTheFocusedRowGoToTheHostAndShiftIsSwallowed) {
    m_list.Click(2);
    const struct {
        UINT key;
        std::string event;
    } kCases[] = {{VK_RETURN, "activate 2"}, {VK_RIGHT, "right 2"}, {VK_ESCAPE, "back"}, {VK_BACK, "back"}};
    for (const auto& test : kCases) {
        m_callbacks.events.clear();
        m_list.Press(test.key);
        EXPECT_EQ(m_callbacks.events, std::vector<std::string>{test.event}) << test.key;
    }
    // A list view announces a key press to its parent, so an empty record shows that Shift never
    // reached it. The notices of the keys above are dropped first.
    m_list.notices.clear();
    for (const UINT shift : {VK_SHIFT, VK_LSHIFT, VK_RSHIFT}) {
        m_list.Send(WM_KEYDOWN, shift, 1);
    }
    EXPECT_TRUE(m_list.notices.empty());
}

TEST_F(SimpleContactList, TheFocusSelectsTheFirstRowOnlyWhenNoneIsSelectedOrFocused) {
    // The focus goes to the host first, because setting it to the window that already has it would
    // send no focus message.
    SetFocus(m_list.Host().Window());
    SetFocus(m_list.List());
    test::RunQueueUntilIdle();
    EXPECT_EQ(m_list.Selected(), std::vector<int>{0});
    EXPECT_EQ(m_list.Focused(), 0);
    m_list.Click(3);
    SetFocus(m_list.Host().Window());
    SetFocus(m_list.List());
    test::RunQueueUntilIdle();
    EXPECT_EQ(m_list.Selected(), std::vector<int>{3});
}

TEST_F(SimpleContactList, TheContextMenuIsAboutTheFirstSelectedRowFromTheKeysAndTheRowUnderThePointerFromTheMouse) {
    m_list.SetState(1, LVIS_SELECTED, LVIS_SELECTED);
    m_list.SetState(3, LVIS_SELECTED, LVIS_SELECTED);
    // A position of -1 is how Windows marks a menu asked for by the keyboard. Rows 1 and 3 are
    // selected, so the menu is about row 1.
    m_list.Send(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_list.List()), -1);
    const POINT under = Screen(m_list.RowPoint(3));
    m_list.Send(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_list.List()), MAKELPARAM(under.x, under.y));
    EXPECT_EQ(m_callbacks.events, (std::vector<std::string>{"menu 1 keys", "menu 3 mouse"}));
    // The position is passed on in screen coordinates, as the message brings it.
    EXPECT_EQ(m_callbacks.menuAt.x, under.x);
    const POINT below = Screen(Empty());
    m_list.Send(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_list.List()), MAKELPARAM(below.x, below.y));
    // The count stays at two: a click below the rows opens no menu.
    EXPECT_EQ(m_callbacks.events.size(), 2u);
}

TEST_F(SimpleContactList, TheCursorIsTheWaitCursorWhileTheOwnerIsBusy) {
    for (const bool busy : {true, false}) {
        m_busy = busy;
        m_list.Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(m_list.List()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(detail::SystemCursorOf(GetCursor()), busy ? IDC_WAIT : IDC_ARROW);
    }
}

TEST_F(SimpleContactList, TheHostFollowsThePointerAndHearsWhenItLeaves) {
    Mouse(WM_MOUSEMOVE, m_list.RowPoint(1));
    // Injected directly, as this point is already in screen coordinates and lies outside the list.
    InjectMouse(WM_MOUSEMOVE, {5, 5});
    test::RunQueueUntilIdle();
    ASSERT_GE(m_callbacks.moves.size(), 2u);
    EXPECT_EQ(m_callbacks.moves.front().y, m_list.RowPoint(1).y);
    // Leaving is reported as one more move, in the list's client coordinates, so the screen point
    // is converted before the comparison.
    POINT left{5, 5};
    ScreenToClient(m_list.List(), &left);
    EXPECT_EQ(m_callbacks.moves.back().x, left.x);
}

// The owner of a list whose rows have keys: the list view's drag detection starts a drag of the selected rows.
class SimpleContactListDrag : public SimpleContactList {
protected:
    SimpleContactListDrag() {
        m_callbacks.keyed = true;
        // Wraps the answer set by the base fixture. A starting drag returns here without reaching
        // it, so the base's Recapture does not run; other notifications pass through.
        const auto record = m_list.Host().answer;
        m_list.Host().answer = [this, record](const NMHDR& header) {
            if (header.code == LVN_BEGINDRAG) {
                m_view.BeginDrag(reinterpret_cast<const NMLISTVIEW&>(header).ptAction);
                return LRESULT(0);
            }
            return record(header);
        };
    }
    // Presses on the row, leaves the drag rectangle and moves on to the point; the press comes later than a
    // double click's time after the last.
    void DragRow(int row, POINT to) {
        // The button is still down when this returns, so the test must end the drag by a release,
        // Escape or a lost capture.
        Wait(1000);
        const POINT from = m_list.RowPoint(row);
        Mouse(WM_MOUSEMOVE, from);
        Mouse(WM_LBUTTONDOWN, from);
        Mouse(WM_MOUSEMOVE, {from.x, from.y + 5});
        Mouse(WM_MOUSEMOVE, to);
    }
    void Select(const std::vector<int>& rows) {
        // An index of -1 addresses all rows, which clears the old selection before the wanted rows
        // are added.
        m_list.SetState(-1, 0, LVIS_SELECTED);
        for (const int row : rows) {
            m_list.SetState(row, LVIS_SELECTED, LVIS_SELECTED);
        }
    }
    int Top() { return static_cast<int>(m_list.Send(LVM_GETTOPINDEX)); }
};

TEST_F(SimpleContactListDrag, ADropReportsTheRowTheRowCountBelowTheLastRowInAReorderAndMinusOneOutside) {
    // In a reorder the space below the five rows means the end, reported as 5; when dropping onto
    // rows the same space is no target and gives -1. A point left of the list gives -1 too, and is
    // still reported as a drop.
    const struct {
        bool reorder;
        POINT to;
        int drop;
    } kCases[] = {
        {true, m_list.RowPoint(0), 0},  {true, Empty(), 5},   {true, {-30, 20}, -1},
        {false, m_list.RowPoint(3), 3}, {false, Empty(), -1},
    };
    for (const auto& test : kCases) {
        m_callbacks.drops.clear();
        m_callbacks.reorder = test.reorder;
        Select({1, 2});
        DragRow(2, test.to);
        ASSERT_TRUE(m_view.IsDragging());
        Mouse(WM_LBUTTONUP, test.to);
        EXPECT_EQ(m_callbacks.drops, std::vector<int>{test.drop}) << test.reorder << " " << test.to.y;
        EXPECT_FALSE(m_view.IsDragging());
        EXPECT_EQ(GetCapture(), nullptr);
        // Pressing row 2, one of two selected rows, must not reduce the selection to it, neither
        // at the press nor after the drop.
        EXPECT_EQ(m_list.Selected(), (std::vector<int>{1, 2}));
    }
}

TEST_F(SimpleContactListDrag, EscapeOrALostCaptureCancelsTheDragWithoutADropAndTakesItsWindowAway) {
    for (const bool escape : {true, false}) {
        DragRow(1, m_list.RowPoint(3));
        // The handle is fetched while the drag runs, so that its destruction can be checked
        // afterwards.
        const HWND window = m_view.GetDragWindow();
        ASSERT_TRUE(IsWindow(window));
        if (escape) {
            m_list.Press(VK_ESCAPE);
        } else {
            // Another window takes the capture, which the list must treat as the end of the drag.
            // It is then released for the next round.
            SetCapture(GetParent(m_list.List()));
            test::RunQueueUntilIdle();
            ReleaseCapture();
        }
        EXPECT_FALSE(m_view.IsDragging()) << escape;
        EXPECT_FALSE(IsWindow(window));
        // The button comes up after the cancellation and must not count as a drop.
        Mouse(WM_LBUTTONUP, m_list.RowPoint(3));
        EXPECT_TRUE(m_callbacks.drops.empty());
    }
}

TEST_F(SimpleContactListDrag, ThePictureHoldsTheSelectedRowsThatMayBeDraggedInALayeredWindowAtTheCursorLessTheGrab) {
    // Row 3 is selected but may not be dragged, so of 0, 1, 3 and 4 the picture holds 0, 1 and 4.
    m_callbacks.undraggable = 3;
    Select({0, 1, 3, 4});
    const POINT grab = m_list.RowPoint(1);
    const POINT to{grab.x + 30, grab.y + 40};
    DragRow(1, to);
    std::vector<std::string> keys;
    for (const auto& row : m_callbacks.pictured) {
        keys.push_back(row.key);
        EXPECT_TRUE(row.asDragImage);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"row0", "row1", "row4"}));
    EXPECT_EQ(m_callbacks.pictured.front().rect.top, 0);  // the picture starts at the first row's top
    const HWND window = m_view.GetDragWindow();
    ASSERT_NE(window, nullptr);
    // No parent: the picture is a top-level window and can leave the list's area.
    EXPECT_EQ(GetParent(window), nullptr);
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtr(window, GWL_EXSTYLE));
    EXPECT_EQ(exStyle & (WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW),
              DWORD(WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW));
    RECT rect{};
    GetWindowRect(window, &rect);
    const POINT cursor = Screen(to);
    const RECT firstRow = m_callbacks.pictured.front().rect;
    const LONG cut = std::max<LONG>(grab.x - 200, 0);  // a picture starts at most its reach left of the grab point
    // For a grab at x 50 nothing is cut and the window starts 50 left of the cursor; for one at
    // 260 the cut is 60 and it starts 200 left.
    EXPECT_EQ(rect.left, cursor.x - (grab.x - cut));
    // The grab point's distance from the picture's top is kept, so the cursor stays on the spot
    // where the row was taken.
    EXPECT_EQ(rect.top, cursor.y - (grab.y - firstRow.top));
    EXPECT_EQ(rect.bottom - rect.top, m_callbacks.pictured.back().rect.bottom);
    m_list.Press(VK_ESCAPE);
}

TEST_F(SimpleContactListDrag, NearTheBottomEdgeEachMoveScrollsOneRowAsFarAsTheRangeGoes) {
    // Thirty rows exceed one page, which gives the list a range to scroll.
    m_list.Send(LVM_SETITEMCOUNT, 30);
    RECT client{};
    GetClientRect(m_list.List(), &client);
    // The drag first goes to the middle of the list, away from both edges, so the top row is still
    // 0.
    DragRow(0, {50, client.bottom / 2});
    ASSERT_EQ(Top(), 0);
    // The highest possible top row: if seven rows fit on a page, it is 23. The loop makes three
    // moves more than that, and the top must stay at 23 for them.
    const int last = 30 - static_cast<int>(m_list.Send(LVM_GETCOUNTPERPAGE));
    for (int move = 1; move <= last + 3; ++move) {
        // The x alternates between 50 and 51, so that each injection is a real move to a new
        // point.
        Mouse(WM_MOUSEMOVE, {50 + move % 2, client.bottom - 5});
        EXPECT_EQ(Top(), std::min(move, last)) << move;
    }
    Mouse(WM_MOUSEMOVE, {50, client.bottom - 11});  // outside the edge's band
    EXPECT_EQ(Top(), last);
    // Near the upper edge a move scrolls one row back.
    Mouse(WM_MOUSEMOVE, {50, 3});
    EXPECT_EQ(Top(), last - 1);
    m_list.Press(VK_ESCAPE);
}

TEST_F(SimpleContactListDrag, OntoRowsTheTargetIsHighlightedAndARefusedRowShowsTheNoDropCursor) {
    m_callbacks.refusing = 2;
    DragRow(0, m_list.RowPoint(1));
    EXPECT_EQ(m_view.GetDropTarget(), 1);
    EXPECT_EQ(m_list.Send(LVM_GETITEMSTATE, 1, LVIS_DROPHILITED), LRESULT(LVIS_DROPHILITED));
    EXPECT_EQ(detail::SystemCursorOf(GetCursor()), IDC_ARROW);
    Mouse(WM_MOUSEMOVE, m_list.RowPoint(2));
    EXPECT_EQ(m_view.GetDropTarget(), -1);
    // The highlight must leave the old target when the pointer moves on to the refused row, which
    // takes none itself.
    EXPECT_EQ(m_list.Send(LVM_GETITEMSTATE, 1, LVIS_DROPHILITED), 0);
    EXPECT_EQ(detail::SystemCursorOf(GetCursor()), IDC_NO);
    m_list.Press(VK_ESCAPE);
    EXPECT_EQ(m_list.Send(LVM_GETITEMSTATE, 2, LVIS_DROPHILITED), 0);
}

}  // namespace
