/*
 * Drives the thin wrapper classes over the toolkit's controls and menus: a value is set through a
 * wrapper and read back through the same wrapper. The fixture owns one host window; Make creates a
 * control in it and hands the handle to a wrapper, so a test body deals with wrappers alone.
 * Control classes have to be registered before the first Make. Menus need no host window, so the
 * CMenu part works on a handle of its own.
 */
#include <gtest/gtest.h>

#include "platform/toolkit/controls/CommonControls.h"
#include "platform/toolkit/wrappers/CButton.h"
#include "platform/toolkit/wrappers/CComboBox.h"
#include "platform/toolkit/wrappers/CEdit.h"
#include "platform/toolkit/wrappers/CListViewCtrl.h"
#include "platform/toolkit/wrappers/CMenu.h"
#include "platform/toolkit/wrappers/CStatic.h"
#include "platform/toolkit/wrappers/CStatusBarCtrl.h"
#include "platform/toolkit/wrappers/CTabCtrl.h"
#include "platform/toolkit/wrappers/CToolTipCtrl.h"
#include "platform/toolkit/wrappers/CTrackBarCtrl.h"
#include "platform/toolkit/wrappers/CUpDownCtrl.h"
#include "tests/platform/toolkit/ControlHost.h"
#include "tests/platform/toolkit/TestControls.h"

namespace {

using namespace plat;

// Each wrapper's calls reach its control: what one sets, the control reports back.
class ControlWrappers : public ::testing::Test {
protected:
    // The host window member is already built when this body runs. That order is fine because the
    // host creates no control until a test body calls Make.
    ControlWrappers() { test::RegisterTestControls(); }

    // The wrapper type names its own window class, so a test picks the control by the template
    // argument alone. Controls of one test share the default id 1 and the same rectangle, so they
    // must be told apart by handle.
    template <class Wrapper>
    Wrapper Make(DWORD style = 0) {
        return Wrapper(m_host.Create(Wrapper::GetWndClassName(), style, {0, 0, 200, 100}));
    }

    test::ControlHost m_host;
};

TEST_F(ControlWrappers, ButtonEditAndStatic) {
    auto box = Make<CButton>(BS_AUTOCHECKBOX);
    box.SetCheck(BST_CHECKED);
    EXPECT_EQ(box.GetCheck(), BST_CHECKED);
    // An automatic check box flips its own state on a click, so the checked box ends unchecked.
    box.Click();
    EXPECT_EQ(box.GetCheck(), BST_UNCHECKED);

    auto edit = Make<CEdit>();
    edit.SetWindowText(L"hello");
    // The end of a selection is exclusive: 1 to 3 covers "el" in "hello", and replacing that with
    // "EL" gives "hELlo".
    edit.SetSel(1, 3);
    int start = 0;
    int end = 0;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 3);
    edit.ReplaceSel(L"EL");
    EXPECT_EQ(edit.GetWindowText(), L"hELlo");
    edit.SetLimitText(8);
    EXPECT_EQ(edit.GetLimitText(), 8u);

    auto label = Make<CStatic>();
    label.SetWindowText(L"Name");
    EXPECT_EQ(label.GetWindowText(), L"Name");
}

TEST_F(ControlWrappers, ComboBoxAndListView) {
    auto combo = Make<CComboBox>(CBS_DROPDOWNLIST);
    combo.AddString(L"one");
    combo.AddString(L"two");
    combo.SetItemData(1, 22);
    EXPECT_EQ(combo.GetCount(), 2);
    EXPECT_EQ(combo.SetCurSel(1), 1);
    EXPECT_EQ(combo.GetCurSel(), 1);
    EXPECT_EQ(combo.GetLBText(1), L"two");
    // Index 5 is past the two entries; the wrapper answers with an empty string.
    EXPECT_EQ(combo.GetLBText(5), L"");
    EXPECT_EQ(combo.GetItemData(1), 22);
    // A start of -1 makes the search begin at the first entry, so "one" is found at index 0.
    EXPECT_EQ(combo.FindStringExact(-1, L"one"), 0);

    auto list = Make<CListViewCtrl>(LVS_REPORT);
    list.InsertColumn(0, L"", 100);
    list.InsertItem(0, L"first");
    list.InsertItem(1, L"second");
    EXPECT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(list.GetItemText(1), L"second");
    list.SetItemText(1, 0, L"changed");
    EXPECT_EQ(list.GetItemText(1), L"changed");
    EXPECT_TRUE(list.SelectItem(1));
    EXPECT_EQ(list.GetSelectedIndex(), 1);
    // Item 0 goes, so the changed second item is the one left.
    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_EQ(list.GetItemCount(), 1);
}

TEST_F(ControlWrappers, TrackbarUpDownTabAndStatusBar) {
    auto slider = Make<CTrackBarCtrl>();
    slider.SetRange(0, 50);
    // 60 lies above the range of 0 to 50, so the position is held at 50.
    slider.SetPos(60);
    EXPECT_EQ(slider.GetRangeMax(), 50);
    EXPECT_EQ(slider.GetPos(), 50);

    auto spin = Make<CUpDownCtrl>();
    spin.SetRange32(1, 100);
    spin.SetPos32(7);
    int lower = 0;
    int upper = 0;
    spin.GetRange32(lower, upper);
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(upper, 100);
    EXPECT_EQ(spin.GetPos32(), 7);

    auto tabs = Make<CTabCtrl>();
    tabs.InsertItem(0, L"Alpha");
    tabs.InsertItem(1, L"Beta");
    tabs.SetCurSel(1);
    EXPECT_EQ(tabs.GetItemCount(), 2);
    EXPECT_EQ(tabs.GetCurSel(), 1);

    auto bar = Make<CStatusBarCtrl>();
    // Edges are right-hand ends in pixels; -1 stretches the last part to the end of the bar.
    const int edges[] = {50, -1};
    EXPECT_TRUE(bar.SetParts(2, edges));
    bar.SetText(1, L"Signed in");
    EXPECT_EQ(bar.GetText(1), L"Signed in");
}

TEST_F(ControlWrappers, ToolTipAndMenu) {
    auto tip = Make<CToolTipCtrl>();
    TOOLINFO tool;
    // Window and id together identify a tool, so DelTool below finds it again through the same
    // structure.
    tool.hwnd = m_host.Window();
    tool.uId = 1;
    tool.rect = {0, 0, 10, 10};
    tool.lpszText = const_cast<wchar_t*>(L"Tip");
    EXPECT_TRUE(tip.AddTool(&tool));
    EXPECT_EQ(tip.GetToolCount(), 1);
    tip.DelTool(&tool);
    EXPECT_EQ(tip.GetToolCount(), 0);

    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, 10, L"Open");
    menu.CheckMenuItem(10, MF_CHECKED);
    EXPECT_EQ(menu.GetMenuItemCount(), 1);
    EXPECT_EQ(menu.GetMenuItemID(0), 10u);
    EXPECT_EQ(menu.GetMenuString(10, MF_BYCOMMAND), L"Open");
    EXPECT_TRUE(menu.GetMenuState(10, MF_BYCOMMAND) & MF_CHECKED);
    // The raw handle is kept before the move, so it can be compared with the new owner's and asked
    // about once the menu is destroyed.
    const HMENU handle = menu;
    CMenu moved(std::move(menu));
    EXPECT_EQ(static_cast<HMENU>(moved), handle);
    EXPECT_TRUE(moved.DestroyMenu());
    EXPECT_FALSE(IsMenu(handle));
}

}  // namespace
