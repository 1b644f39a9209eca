/*
 * Drives combo boxes with injected keys and clicks and with messages, then checks the selection,
 * the shown text and the order of the CBN_ codes the parent got. Make builds a filled, focused box
 * in the host and clears the notices, so that a test sees what its own steps cause; tests clear
 * them again between steps where needed. Two tests put the box in a dialog instead and run the
 * keys through the dialog manager, to see who takes Enter and Tab. The rest cover the text field,
 * item lookup, sorting and styles.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/toolkit/controls/ComboBox.h"
#include "platform/toolkit/controls/Edit.h"
#include "platform/toolkit/controls/SystemClasses.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTree.h"
#include "tests/platform/toolkit/ControlHost.h"

namespace {

using namespace plat;

class ComboBox : public ::testing::Test {
protected:
    ComboBox() { RegisterSystemClasses(); }

    // The rect holds edges, not sizes, so the box is 150 wide and 190 high, which counts the room
    // for the dropped list. The focus moves before the notices are cleared, or those it causes
    // would stand in front of the codes the tests compare.
    HWND Make(DWORD style, std::vector<std::wstring> items = {L"alpha", L"beta", L"gamma"}) {
        HWND combo = m_host.Create(WC_COMBOBOX, style | WS_TABSTOP, {10, 10, 160, 200});
        for (const auto& item : items) {
            SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        }
        SetFocus(combo);
        m_host.Notices().clear();
        return combo;
    }
    static LRESULT Selection(HWND combo) { return SendMessage(combo, CB_GETCURSEL, 0, 0); }
    static bool Dropped(HWND combo) { return SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0) != 0; }
    // The middle of item `index` of the dropped list, on the screen.
    static POINT ItemOnScreen(HWND combo, int index) {
        RECT list;
        SendMessage(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&list));
        const auto height = static_cast<LONG>(SendMessage(combo, CB_GETITEMHEIGHT, 0, 0));
        // One pixel in from the top, then whole items, then half of one: with items 16 high, item
        // 1 gives top + 1 + 16 + 8, so top + 25.
        return {list.left + 10, list.top + 1 + index * height + height / 2};
    }
    // Takes screen points because the dropped list is a window of its own. All three events are
    // injected before the queue runs, unlike ControlHost::Click, which runs it after each.
    void ClickScreen(POINT screen) {
        InjectMouse(WM_MOUSEMOVE, screen);
        InjectMouse(WM_LBUTTONDOWN, screen);
        InjectMouse(WM_LBUTTONUP, screen);
        test::RunQueueUntilIdle();
    }

    test::ControlHost m_host;
};

TEST_F(ComboBox, ChosenByKeysSendsSelEndOkAndShowsTheItem) {
    HWND combo = Make(CBS_DROPDOWNLIST);
    // Nothing is selected yet, so Down goes to item 0. The list stays closed, so neither
    // CBN_DROPDOWN nor CBN_CLOSEUP is expected.
    m_host.Press(VK_DOWN);
    EXPECT_EQ(Selection(combo), 0);
    EXPECT_EQ(GetWindowText(combo), L"alpha");
    EXPECT_EQ(m_host.Codes(WM_COMMAND), (std::vector<UINT>{CBN_SELENDOK, CBN_SELCHANGE}));
    m_host.Press(VK_END);
    EXPECT_EQ(Selection(combo), 2);
    // The search starts after gamma, item 2, and wraps round to beta, item 1.
    m_host.Type(L"b");  // a letter selects the next item that starts with it
    EXPECT_EQ(GetWindowText(combo), L"beta");
    m_host.Notices().clear();
    m_host.Press(VK_UP);
    m_host.Press(VK_UP);  // already at the first item: nothing more happens
    EXPECT_EQ(Selection(combo), 0);
    EXPECT_EQ(m_host.Codes(WM_COMMAND), (std::vector<UINT>{CBN_SELENDOK, CBN_SELCHANGE}));
}

TEST_F(ComboBox, ChosenByMouseFromItsPopupList) {
    HWND combo = Make(CBS_DROPDOWNLIST);
    m_host.Click(combo, {20, 5});
    ASSERT_TRUE(Dropped(combo));  // the release of the opening press leaves the list open
    EXPECT_EQ(m_host.Codes(WM_COMMAND), (std::vector<UINT>{CBN_DROPDOWN}));
    // Looked up by position while the list is open, and kept so that its visibility can be checked
    // after it closes.
    HWND list = WindowFromPoint(ItemOnScreen(combo, 1));
    std::wstring name;
    GetClassName(list, &name);
    EXPECT_EQ(name, WC_COMBOLBOX);
    EXPECT_EQ(GetActiveWindow(), m_host.Window());  // the list never takes the activation

    m_host.Notices().clear();
    ClickScreen(ItemOnScreen(combo, 1));
    EXPECT_FALSE(Dropped(combo));
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(Selection(combo), 1);
    // The choice is accepted first, then the list closes, and the change is told last. Arrow keys
    // on a closed list give the same codes without CBN_CLOSEUP.
    EXPECT_EQ(m_host.Codes(WM_COMMAND), (std::vector<UINT>{CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ComboBox, AClickElsewhereClosesTheListWithoutAChoice) {
    HWND combo = Make(CBS_DROPDOWNLIST);
    SendMessage(combo, CB_SETCURSEL, 2, 0);
    m_host.Click(combo, {20, 5});
    // Drops the CBN_DROPDOWN of the opening click, so that only the codes of the closing are
    // compared.
    m_host.Notices().clear();
    // The point lies to the right of the box's rect and below it, so the press lands on the bare
    // host.
    m_host.Click(m_host.Window(), {300, 250});
    EXPECT_FALSE(Dropped(combo));
    EXPECT_EQ(Selection(combo), 2);
    EXPECT_EQ(m_host.Codes(WM_COMMAND), (std::vector<UINT>{CBN_SELENDCANCEL, CBN_CLOSEUP}));
}

// Fails the test on a WM_COMMAND whose control id is IDOK, whatever its notification code.
INT_PTR RecordCommand(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        ADD_FAILURE() << "Enter reached the default button";
    }
    // True for WM_INITDIALOG leaves the first focus to the dialog manager, which the Tab test
    // relies on; false leaves the other messages to default handling.
    return message == WM_INITDIALOG;
}

TEST_F(ComboBox, EnterInADialogClosesTheDroppedListNotTheDialog) {
    DialogTemplate form;
    form.style = WS_POPUP | WS_VISIBLE;
    form.rect = {0, 0, 200, 100};
    // The edit carries IDOK, so an Enter that went past the box would come to RecordCommand under
    // that id.
    form.items = {{WC_COMBOBOX, 10, L"", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 0, {5, 5, 100, 80}},
                  {L"EDIT", IDOK, L"", WS_VISIBLE | WS_TABSTOP, 0, {5, 40, 100, 52}}};
    HWND dialog = CreateDialogIndirectParam(form, nullptr, RecordCommand, 0);
    ASSERT_NE(dialog, nullptr);
    HWND combo = GetDlgItem(dialog, 10);
    for (const wchar_t* item : {L"one", L"two"}) {
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    SetFocus(combo);
    // Naming the dialog runs the queue through its dialog manager; without it Enter would not be
    // tried as the default command.
    auto press = [&](UINT vk) { m_host.Press(vk, 0, dialog); };
    press(VK_F4);
    EXPECT_TRUE(Dropped(combo));
    // From no selection, the two presses go to item 0 and then item 1.
    press(VK_DOWN);
    press(VK_DOWN);
    press(VK_RETURN);
    EXPECT_FALSE(Dropped(combo));
    EXPECT_EQ(Selection(combo), 1);
    // The dialog was made without a parent, so destroying the host's window would not take it
    // down.
    DestroyWindow(dialog);
}

TEST_F(ComboBox, TabLeavesTheFieldOfADropDownForTheNextControl) {
    DialogTemplate form;
    form.style = WS_POPUP | WS_VISIBLE;
    form.rect = {0, 0, 200, 100};
    form.items = {{WC_COMBOBOX, 10, L"", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN, 0, {5, 5, 100, 80}},
                  {L"EDIT", 11, L"", WS_VISIBLE | WS_TABSTOP, 0, {5, 40, 100, 52}}};
    HWND dialog = CreateDialogIndirectParam(form, nullptr, RecordCommand, 0);
    ASSERT_NE(dialog, nullptr);
    // The field is a child of the box, not of the dialog, hence the two lookups.
    HWND field = GetDlgItem(GetDlgItem(dialog, 10), kComboEditId);
    EXPECT_EQ(GetFocus(), field);  // the first tab stop is the box, whose field takes the focus
    // One Tab must leave both the field and the box around it; stopping at the box would put the
    // focus back into the field.
    m_host.Press(VK_TAB, 0, dialog);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 11));
    m_host.Press(VK_TAB, VK_SHIFT, dialog);
    EXPECT_EQ(GetFocus(), field);
    DestroyWindow(dialog);
}

TEST_F(ComboBox, DropDownFieldTakesTypingWithinItsLimit) {
    HWND combo = Make(CBS_DROPDOWN | CBS_AUTOHSCROLL);
    HWND field = GetDlgItem(combo, kComboEditId);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(GetFocus(), field);
    EXPECT_EQ(SendMessage(combo, CB_LIMITTEXT, 4, 0), 1);
    // With the limit at 4 the final s is dropped. The first two codes checked below come from the
    // u: an update, then a change.
    m_host.Type(L"users");
    EXPECT_EQ(GetWindowText(combo), L"user");
    EXPECT_EQ(m_host.Codes(WM_COMMAND).front(), CBN_EDITUPDATE);
    EXPECT_EQ(m_host.Codes(WM_COMMAND)[1], CBN_EDITCHANGE);

    // Setting packs the start into the low word and the end into the high word, while reading back
    // writes through two pointers.
    SendMessage(combo, CB_SETEDITSEL, 0, MAKELPARAM(1, 3));
    DWORD start = 0;
    DWORD end = 0;
    SendMessage(combo, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(end, 3u);

    m_host.Notices().clear();
    // The typed text selected no item, so Down begins at item 0, whose text replaces what was
    // typed.
    m_host.Press(VK_DOWN);  // the field passes the arrow to its box
    EXPECT_EQ(GetWindowText(combo), L"alpha");
    EXPECT_EQ(m_host.Codes(WM_COMMAND), (std::vector<UINT>{CBN_SELENDOK, CBN_SELCHANGE}));
    SetWindowText(combo, L"free text");
    EXPECT_EQ(GetWindowText(combo), L"free text");
}

TEST_F(ComboBox, KeepsItemDataFindsWithoutCaseAndSorts) {
    // Sorting by character code would put http last, so the order expected below shows that case
    // is ignored.
    HWND combo = Make(CBS_DROPDOWNLIST | CBS_SORT, {L"Socks5", L"http", L"None"});
    std::vector<std::wstring> order;
    for (int i = 0; i < 3; ++i) {
        wchar_t buffer[16] = {};
        SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
        order.emplace_back(buffer);
    }
    EXPECT_EQ(order, (std::vector<std::wstring>{L"http", L"None", L"Socks5"}));
    SendMessage(combo, CB_SETITEMDATA, 2, 77);
    EXPECT_EQ(SendMessage(combo, CB_GETITEMDATA, 2, 0), 77);
    EXPECT_EQ(SendMessage(combo, CB_GETITEMDATA, 3, 0), CB_ERR);

    // The search begins after item `start`, and -1 begins it at the top. CB_FINDSTRING matches the
    // beginning of an item, CB_FINDSTRINGEXACT the whole of it.
    struct Case {
        WPARAM start;
        const wchar_t* text;
        UINT message;
        LRESULT found;
    };
    const std::vector<Case> cases = {
        {static_cast<WPARAM>(-1), L"SOCKS", CB_FINDSTRING, 2},
        {2, L"socks", CB_FINDSTRING, 2},  // wraps around to the start item itself
        {0, L"n", CB_FINDSTRING, 1},
        {static_cast<WPARAM>(-1), L"socks", CB_FINDSTRINGEXACT, CB_ERR},
        {static_cast<WPARAM>(-1), L"NONE", CB_FINDSTRINGEXACT, 1},
        {static_cast<WPARAM>(-1), L"ftp", CB_FINDSTRING, CB_ERR},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SendMessage(combo, c.message, c.start, reinterpret_cast<LPARAM>(c.text)), c.found) << c.text;
    }

    SendMessage(combo, CB_SETCURSEL, 2, 0);
    SendMessage(combo, CB_DELETESTRING, 0, 0);
    EXPECT_EQ(Selection(combo), 1);  // the selected item moved up with the list
    // Deleting the selected item itself clears the selection and the shown text; no neighbour
    // takes its place.
    SendMessage(combo, CB_DELETESTRING, 1, 0);
    EXPECT_EQ(Selection(combo), CB_ERR);
    EXPECT_EQ(GetWindowText(combo), L"");
}

// A combo box's scroll-bar styles are its list's: the box has no scroll bar beside its field. Its field is greyed with
// it, whether it is made disabled or disabled later.
TEST_F(ComboBox, KeepsNoScrollBarOfItsOwnAndItsFieldFollowsItsEnabling) {
    // Each round makes the box in one state and then flips it, so the field is checked both at
    // creation and after a change.
    for (const DWORD disabled : {DWORD{0}, DWORD{WS_DISABLED}}) {
        HWND combo = Make(CBS_DROPDOWN | WS_VSCROLL | disabled);
        RECT window;
        RECT client;
        GetWindowRect(combo, &window);
        GetClientRect(combo, &client);
        // A vertical bar would take its width out of the client area, so equal widths show that
        // there is none.
        EXPECT_EQ(client.right, window.right - window.left) << disabled;
        EXPECT_EQ(GetWindowLongPtr(combo, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), 0) << disabled;
        HWND field = GetDlgItem(combo, kComboEditId);
        EXPECT_EQ(IsWindowEnabled(field), !disabled) << disabled;
        EnableWindow(combo, disabled != 0);
        EXPECT_EQ(IsWindowEnabled(field), disabled != 0) << disabled;
        DestroyWindow(combo);
    }
}

}  // namespace
