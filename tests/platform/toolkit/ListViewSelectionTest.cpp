/*
 * Plays mouse and key input on a list view and checks which rows end up selected, which one holds
 * the focus and which notices are sent. The table of cases runs its steps on a fresh ListViewHost
 * and compares only the end state. The tests after it also compare the notices the host has
 * recorded, in their order, and clear that record where the setup would otherwise show in the
 * comparison. Selection and focus are checked apart, because many steps change one without the
 * other.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <utility>
#include <vector>

#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/WindowPos.h"
#include "tests/platform/toolkit/ListViewHost.h"

namespace {

using namespace plat;
using test::ListNotice;
using test::ListViewHost;

constexpr DWORD kOwnerDrawn = LVS_OWNERDRAWFIXED;

// A click on a row (-1: beside the rows) or, with `vk`, a key press; with the modifier keys held.
struct Step {
    int row = -1;
    // Zero makes the step a click; with any other value the step is a key press and `row` is
    // ignored.
    UINT vk = 0;
    std::vector<UINT> modifiers;
};

struct SelectionCase {
    const char* name;
    int count;
    std::vector<Step> steps;
    std::vector<int> selected;
    int focused;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SelectionCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const SelectionCase& c, std::ostream* out) {
    *out << c.name;
}

class ListViewSelection : public ::testing::TestWithParam<SelectionCase> {};

// Five rows of 20 pixels are in view.
TEST_P(ListViewSelection, ClicksAndKeysSelectAsWindowsDoes) {
    const SelectionCase& c = GetParam();
    ListViewHost list(kOwnerDrawn, c.count);
    for (const Step& step : c.steps) {
        if (step.vk) {
            list.Press(step.vk, step.modifiers);
        } else if (step.row >= 0) {
            list.Click(step.row, step.modifiers);
        } else {
            // Four rows of 20 pixels end at y = 80, so y = 95 is below them. The step needs a case
            // with at most four rows: a fifth would cover 80 to 100 and take the click.
            list.Host().Click(list.List(), {50, 95});
        }
    }
    EXPECT_EQ(list.Selected(), c.selected);
    EXPECT_EQ(list.Focused(), c.focused);
}

const UINT kCtrl = VK_CONTROL;
const UINT kShift = VK_SHIFT;

Step Click(int row, std::vector<UINT> modifiers = {}) {
    return {row, 0, std::move(modifiers)};
}
Step Key(UINT vk, std::vector<UINT> modifiers = {}) {
    return {-1, vk, std::move(modifiers)};
}

// A plain click or a click with Ctrl sets the anchor from which Shift selects; a click with Shift
// leaves it. After a click on 1, Shift with 3 gives 1 to 3, and Shift with 0 then gives 0 to 1.
// Page keys go first to the edge of the view, then a page less one row: from 2 to 4, the last of
// rows 0 to 4, then 4 + 4 = 8. After End the view is rows 5 to 9, so Page Up stops at 5.
INSTANTIATE_TEST_SUITE_P(
    MouseAndKeys, ListViewSelection,
    ::testing::Values(
        SelectionCase{"click", 4, {Click(1)}, {1}, 1}, SelectionCase{"click moves", 4, {Click(1), Click(3)}, {3}, 3},
        SelectionCase{"ctrl adds", 4, {Click(1), Click(3, {kCtrl})}, {1, 3}, 3},
        SelectionCase{"ctrl removes", 4, {Click(1), Click(3, {kCtrl}), Click(1, {kCtrl})}, {3}, 1},
        SelectionCase{"shift down", 4, {Click(1), Click(3, {kShift})}, {1, 2, 3}, 3},
        SelectionCase{"shift up", 4, {Click(3), Click(1, {kShift})}, {1, 2, 3}, 1},
        SelectionCase{"shift keeps its anchor", 4, {Click(1), Click(3, {kShift}), Click(0, {kShift})}, {0, 1}, 0},
        SelectionCase{"ctrl shift adds a range from the last ctrl click",
                      4,
                      {Click(0), Click(2, {kCtrl}), Click(3, {kCtrl, kShift})},
                      {0, 2, 3},
                      3},
        SelectionCase{"beside the rows deselects, focus stays", 4, {Click(1), Click(3, {kCtrl}), Click(-1)}, {}, 3},
        SelectionCase{"down", 10, {Click(2), Key(VK_DOWN)}, {3}, 3},
        SelectionCase{"shift down twice", 10, {Click(2), Key(VK_DOWN, {kShift}), Key(VK_DOWN, {kShift})}, {2, 3, 4}, 4},
        SelectionCase{"shift up key", 10, {Click(2), Key(VK_UP, {kShift})}, {1, 2}, 1},
        SelectionCase{"ctrl moves the focus alone, ctrl space selects",
                      10,
                      {Click(2), Key(VK_DOWN, {kCtrl}), Key(VK_DOWN, {kCtrl}), Key(VK_SPACE, {kCtrl})},
                      {2, 4},
                      4},
        SelectionCase{"ctrl space deselects", 10, {Click(2), Key(VK_SPACE, {kCtrl})}, {}, 2},
        SelectionCase{"end", 10, {Click(2), Key(VK_END)}, {9}, 9},
        SelectionCase{"shift end", 10, {Click(3), Key(VK_END, {kShift})}, {3, 4, 5, 6, 7, 8, 9}, 9},
        SelectionCase{"home", 10, {Click(2), Key(VK_HOME)}, {0}, 0},
        SelectionCase{"page down goes to the last row in view", 10, {Click(2), Key(VK_NEXT)}, {4}, 4},
        SelectionCase{"page down from there goes a page on", 10, {Click(2), Key(VK_NEXT), Key(VK_NEXT)}, {8}, 8},
        SelectionCase{"page up", 10, {Click(2), Key(VK_END), Key(VK_PRIOR)}, {5}, 5},
        SelectionCase{"down at the end stays", 10, {Click(2), Key(VK_END), Key(VK_DOWN)}, {9}, 9}),
    [](const auto& info) {
        // GoogleTest takes only letters, digits and underscores in a test name, so the spaces and
        // commas must go. Names must still differ after that, or the suite is rejected when it is
        // registered.
        std::string name = info.param.name;
        for (char& c : name) {
            // The cast matters where char is signed: isalnum is undefined for negative values
            // other than EOF.
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

// Shift and Ctrl neither extend nor add here, so each step leaves just the row it reached.
TEST(ListViewSingleSelection, KeepsOneRowWhateverTheModifiers) {
    ListViewHost list(kOwnerDrawn | LVS_SINGLESEL, 6);
    list.Click(1);
    list.Click(3, {VK_SHIFT});
    EXPECT_EQ(list.Selected(), std::vector<int>{3});
    list.Click(4, {VK_CONTROL});
    EXPECT_EQ(list.Selected(), std::vector<int>{4});
    list.Press(VK_DOWN, {VK_SHIFT});
    EXPECT_EQ(list.Selected(), std::vector<int>{5});
    // The rule also holds for a state set by message: selecting row 1 takes the selection from row
    // 5.
    list.SetState(1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(list.Selected(), std::vector<int>{1});
}

// A state notice lists the row, its old state and its new state, so each entry shows exactly which
// bits went or came.
TEST(ListViewNotifications, AClickTellsDeselectionFocusThenTheNewRowThenTheClick) {
    ListViewHost list(kOwnerDrawn, 6);
    list.SetState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // A second selected row without the focus shows that a click deselects every other row, not
    // just the focused one.
    list.SetState(4, LVIS_SELECTED, LVIS_SELECTED);
    list.notices.clear();
    list.Click(2);
    const UINT both = LVIS_SELECTED | LVIS_FOCUSED;
    // Row 0 appears twice: it first loses the selection and keeps the focus, and gives up the
    // focus only after row 4 is deselected as well. Row 2 then gains both bits in a single notice.
    EXPECT_EQ(list.notices, (std::vector<ListNotice>{{LVN_ITEMCHANGED, 0, both, LVIS_FOCUSED},
                                                     {LVN_ITEMCHANGED, 4, LVIS_SELECTED, 0},
                                                     {LVN_ITEMCHANGED, 0, LVIS_FOCUSED, 0},
                                                     {LVN_ITEMCHANGED, 2, 0, both},
                                                     {NM_CLICK, 2}}));
    list.notices.clear();
    list.Click(2);  // at once again: a double click
    // Row 2 already has the selection and the focus, so no state notice comes before the double
    // click and the activation.
    EXPECT_EQ(list.notices, (std::vector<ListNotice>{{NM_DBLCLK, 2}, {LVN_ITEMACTIVATE, 2}}));
    list.notices.clear();
    list.Press(VK_RETURN);
    EXPECT_EQ(list.notices, (std::vector<ListNotice>{{LVN_KEYDOWN, VK_RETURN}, {LVN_ITEMACTIVATE, 2}}));
    list.notices.clear();
    list.Press(VK_DOWN);
    // The key is told before it acts. The focus then leaves row 2 in a notice of its own, after
    // the selection has gone.
    EXPECT_EQ(list.notices, (std::vector<ListNotice>{{LVN_KEYDOWN, VK_DOWN},
                                                     {LVN_ITEMCHANGED, 2, both, LVIS_FOCUSED},
                                                     {LVN_ITEMCHANGED, 2, LVIS_FOCUSED, 0},
                                                     {LVN_ITEMCHANGED, 3, 0, both}}));
}

TEST(ListViewNotifications, ARightClickSelectsItsRowThenAsksForTheContextMenu) {
    ListViewHost list(kOwnerDrawn, 6);
    list.Click(1);
    list.Click(2, {VK_CONTROL});
    list.notices.clear();
    // On a selected row the selection stays, for a menu over all of it.
    list.Host().Mouse(WM_RBUTTONDOWN, list.List(), list.RowPoint(1));
    list.Host().Mouse(WM_RBUTTONUP, list.List(), list.RowPoint(1));
    EXPECT_EQ(list.Selected(), (std::vector<int>{1, 2}));
    const UINT both = LVIS_SELECTED | LVIS_FOCUSED;
    // The click with Ctrl left the focus on row 2. The right click moves only the focus to row 1,
    // so both rows keep LVIS_SELECTED in their old and new states.
    EXPECT_EQ(list.notices, (std::vector<ListNotice>{{LVN_ITEMCHANGED, 2, both, LVIS_SELECTED},
                                                     {LVN_ITEMCHANGED, 1, LVIS_SELECTED, both},
                                                     {NM_RCLICK, 1}}));
    // RowPoint gives client coordinates, as the mouse calls take them, while the context menu is
    // asked for at a screen position.
    POINT screen = list.RowPoint(1);
    ClientToScreen(list.List(), &screen);
    EXPECT_EQ(list.contextMenus, std::vector<POINT>{screen});
    // On another row only that row is selected.
    list.Host().Mouse(WM_RBUTTONDOWN, list.List(), list.RowPoint(4));
    list.Host().Mouse(WM_RBUTTONUP, list.List(), list.RowPoint(4));
    EXPECT_EQ(list.Selected(), std::vector<int>{4});
    EXPECT_EQ(list.Focused(), 4);
}

TEST(ListViewNotifications, APressThatMovesBeginsADragOrAMarqueeAndClicksNothing) {
    ListViewHost list(kOwnerDrawn, 3);
    const POINT row = list.RowPoint(1);
    list.Host().Mouse(WM_LBUTTONDOWN, list.List(), row);
    list.Host().Mouse(WM_MOUSEMOVE, list.List(), {row.x + 2, row.y - 2});  // within the drag rectangle
    // The selection notice of the press is still the last one, so a move of 2 pixels has started
    // nothing.
    EXPECT_EQ(list.notices.back(), (ListNotice{LVN_ITEMCHANGED, 1, 0, LVIS_SELECTED | LVIS_FOCUSED}));
    // One pixel more, 3 from the press, is enough to begin the drag.
    list.Host().Mouse(WM_MOUSEMOVE, list.List(), {row.x + 3, row.y});
    list.Host().Mouse(WM_LBUTTONUP, list.List(), {row.x + 3, row.y});
    // Checked after the release: a click notice would have come behind LVN_BEGINDRAG and been the
    // last one.
    EXPECT_EQ(list.notices.back(), (ListNotice{LVN_BEGINDRAG, 1}));
    EXPECT_EQ(GetCapture(), nullptr);  // the parent may take the mouse for its drag

    list.notices.clear();
    // Three rows end at y = 60, so a press at 90 hits none of them and the move of 10 pixels
    // begins a marquee instead of a drag.
    list.Host().Mouse(WM_LBUTTONDOWN, list.List(), {50, 90});
    list.Host().Mouse(WM_MOUSEMOVE, list.List(), {50, 80});
    list.Host().Mouse(WM_LBUTTONUP, list.List(), {50, 80});
    // The press beside the rows deselects row 1 but leaves it the focus, and again no click
    // follows.
    EXPECT_EQ(list.notices, (std::vector<ListNotice>{{LVN_ITEMCHANGED, 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_FOCUSED},
                                                     {LVN_MARQUEEBEGIN}}));
}

TEST(ListViewNotifications, APlainPressOnASelectionKeepsItForADragAndNarrowsItOnRelease) {
    ListViewHost list(kOwnerDrawn, 5);
    list.Click(1);
    list.Click(3, {VK_SHIFT});
    const POINT row = list.RowPoint(2);
    // Narrowing at once would leave only row 2 to drag, so the press alone must not change the
    // three selected rows.
    list.Host().Mouse(WM_LBUTTONDOWN, list.List(), row);
    EXPECT_EQ(list.Selected(), (std::vector<int>{1, 2, 3}));
    list.Host().Mouse(WM_LBUTTONUP, list.List(), row);
    EXPECT_EQ(list.Selected(), std::vector<int>{2});

    // Selects 2 to 4, which shows that the release also moved the anchor from row 1 to row 2.
    list.Click(4, {VK_SHIFT});
    list.Host().Mouse(WM_LBUTTONDOWN, list.List(), row);
    list.Host().Mouse(WM_MOUSEMOVE, list.List(), {row.x, row.y + 8});
    list.Host().Mouse(WM_LBUTTONUP, list.List(), {row.x, row.y + 8});
    // Once a drag has begun, the release no longer narrows the selection to the pressed row.
    EXPECT_EQ(list.Selected(), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(list.notices.back(), (ListNotice{LVN_BEGINDRAG, 2}));
}

TEST(ListViewNotifications, EveryItemAtOnceIsOneNoticeInAnOwnerDataList) {
    ListViewHost list(kOwnerDrawn, 100000);
    // Index -1 addresses all the rows, and the notice carries the same -1 instead of coming 100000
    // times.
    list.SetState(-1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(list.notices, (std::vector<ListNotice>{{LVN_ITEMCHANGED, -1, 0, LVIS_SELECTED}}));
    EXPECT_EQ(list.Selected().size(), 100000u);
    list.notices.clear();
    list.SetState(99999, LVIS_DROPHILITED, LVIS_DROPHILITED);
    // The old state already holds LVIS_SELECTED, so what was set for all the rows is also seen
    // when a single row changes.
    EXPECT_EQ(list.notices,
              (std::vector<ListNotice>{{LVN_ITEMCHANGED, 99999, LVIS_SELECTED, LVIS_SELECTED | LVIS_DROPHILITED}}));
    // The row is selected too, but only the bits asked for in the mask come back.
    EXPECT_EQ(list.Send(LVM_GETITEMSTATE, 99999, LVIS_DROPHILITED), static_cast<LRESULT>(LVIS_DROPHILITED));
}

}  // namespace
