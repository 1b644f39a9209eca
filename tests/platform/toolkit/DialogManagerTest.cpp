/*
 * Covers the dialog manager's keyboard handling, the conversion of dialog units to pixels, the
 * placement of a dialog at the pointer, and the reading of templates from JSON. The navigation
 * tests share a fixture whose dialog has a control for each rule: tab stops, a radio group, hidden
 * and disabled buttons, a default button and a control that claims all keys. Keys are injected and
 * run through the dialog manager; the outcome is read from the focus, from the commands the dialog
 * procedure records and from the input the test controls record. Those two records are global, so
 * they are cleared before each dialog is made.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/toolkit/controls/Button.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/toolkit/text/DeviceContext.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTree.h"
#include "tests/platform/toolkit/ControlHost.h"
#include "tests/platform/toolkit/TestControls.h"
#include "tests/support/UiHarness.h"

namespace {

using namespace plat;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// The commands a dialog received, in order.
std::vector<int> g_commands;

// Records the control id from the low word and drops the notification code. Returning 1 marks the
// command as handled.
INT_PTR RecordCommands(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND) {
        g_commands.push_back(LOWORD(wParam));
        return 1;
    }
    return message == WM_INITDIALOG;
}

// All items get the same place and size, since navigation follows the order and styles of the
// items and not their positions.
DialogItemTemplate Item(const wchar_t* className, WORD id, const wchar_t* text, DWORD style) {
    return {className, id, text, style, 0, {0, 0, 50, 14}};
}

// Label "&Name" and an edit box; a group of two radio buttons; a hidden and a disabled button; a container with a
// button inside; OK (the default) and Cancel; a control that wants every key.
DialogTemplate NavigationDialog() {
    DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT;
    dialog.rect = {0, 0, 200, 120};
    dialog.font = DialogFontTemplate{9, 400, false, L"Segoe UI"};
    // The order of the items is the tab order. WS_GROUP on 20 opens the radio group, and WS_GROUP
    // on the hidden 30 ends it. Radio button 21 has no WS_TABSTOP, so Tab passes it while the
    // arrows reach it.
    dialog.items = {
        Item(L"STATIC", 10, L"&Name:", kChild),
        Item(test::kTestEdit, 11, L"", kChild | WS_TABSTOP),
        Item(L"BUTTON", 20, L"One", kChild | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON),
        Item(L"BUTTON", 21, L"Two", kChild | BS_AUTORADIOBUTTON),
        Item(L"BUTTON", 30, L"Hidden", WS_CHILD | WS_TABSTOP | WS_GROUP),
        Item(L"BUTTON", 31, L"Disabled", kChild | WS_DISABLED | WS_TABSTOP),
        Item(L"BUTTON", IDOK, L"OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON),
        Item(L"BUTTON", IDCANCEL, L"Cancel", kChild | WS_TABSTOP),
        Item(test::kTestWantsAllKeys, 40, L"", kChild | WS_TABSTOP),
    };
    return dialog;
}

class DialogManager : public ::testing::Test {
protected:
    // The template names test classes, so they must be registered before the dialog is created.
    // Both records are emptied first because they outlast a single test.
    DialogManager() {
        test::RegisterTestControls();
        g_commands.clear();
        test::ReceivedInput().clear();
        m_dialog = CreateDialogIndirectParam(NavigationDialog(), nullptr, RecordCommands, 0);
    }
    ~DialogManager() override { DestroyWindow(m_dialog); }

    // Presses and releases a key (with Shift or Alt held when asked) and runs the dialog's messages.
    void Press(UINT vk, UINT modifier = 0) { test::PressKey(vk, modifier, m_dialog); }

    // Inside the fixture this name hides the free function that builds template items.
    HWND Item(int id) const { return GetDlgItem(m_dialog, id); }
    // Asks the button itself: its dialog code tells whether it is drawn as the default now, which
    // can differ from the dialog's own default id.
    bool ShowsDefault(int id) const { return SendMessage(Item(id), WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON; }

    HWND m_dialog;
};

TEST_F(DialogManager, TabCyclesOverTabStopsSkippingDisabledAndHiddenControls) {
    ASSERT_NE(m_dialog, nullptr);
    EXPECT_EQ(GetFocus(), Item(11));  // the first tab stop
    // From 11 the way leads to 20, past 21 (no tab stop), 30 (hidden) and 31 (disabled) to OK,
    // then Cancel and 40.
    const std::vector<int> forward = {20, IDOK, IDCANCEL, 40};
    for (int id : forward) {
        Press(VK_TAB);
        EXPECT_EQ(GetFocus(), Item(id)) << id;
    }
    // The focus is moved directly because control 40 keeps Tab for itself, so no key press would
    // lead out of it.
    SetFocus(Item(IDCANCEL));
    Press(VK_TAB, VK_SHIFT);
    EXPECT_EQ(GetFocus(), Item(IDOK));
    SetFocus(Item(11));
    Press(VK_TAB, VK_SHIFT);  // wraps around
    EXPECT_EQ(GetFocus(), Item(40));
}

TEST_F(DialogManager, TabEntersContainersThatHoldControls) {
    // WS_EX_CONTROLPARENT is what makes the dialog manager look inside the container for tab
    // stops.
    HWND container = CreateWindowEx(WS_EX_CONTROLPARENT, L"STATIC", L"", kChild, 0, 0, 10, 10, m_dialog, 50, nullptr);
    // Sibling order decides the tab order, so the container is put right behind 21. From 20, Tab
    // then finds the inner button before it gets to OK.
    SetWindowPos(container, Item(21), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    HWND inner = CreateWindowEx(0, L"BUTTON", L"Inner", kChild | WS_TABSTOP, 0, 0, 10, 10, container, 51, nullptr);
    SetFocus(Item(20));
    Press(VK_TAB);
    EXPECT_EQ(GetFocus(), inner);
    Press(VK_TAB);
    EXPECT_EQ(GetFocus(), Item(IDOK));
}

// Down moves from 20 to 21, and down again wraps to 20, since the group ends before 30. Up from 20
// wraps the other way to 21.
TEST_F(DialogManager, ArrowsStayWithinTheGroup) {
    SetFocus(Item(20));
    Press(VK_DOWN);
    EXPECT_EQ(GetFocus(), Item(21));
    EXPECT_EQ(g_commands, std::vector<int>{21});  // a radio button is clicked as it gets the focus
    EXPECT_EQ(IsDlgButtonChecked(m_dialog, 21), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(m_dialog, 20), BST_UNCHECKED);
    Press(VK_DOWN);  // wraps within the group, never to the hidden button of the next one
    EXPECT_EQ(GetFocus(), Item(20));
    Press(VK_UP);
    EXPECT_EQ(GetFocus(), Item(21));
}

TEST_F(DialogManager, EnterPressesTheDefaultButtonWhichMovesWithTheFocus) {
    // The low word is the id of the default button, and DC_HASDEFID in the high word says that
    // there is one.
    EXPECT_EQ(SendMessage(m_dialog, DM_GETDEFID, 0, 0), MAKELPARAM(IDOK, DC_HASDEFID));
    Press(VK_RETURN);  // from the edit box
    EXPECT_EQ(g_commands, std::vector<int>{IDOK});
    EXPECT_TRUE(ShowsDefault(IDOK));

    // WM_NEXTDLGCTL with a true lParam takes the control's handle in wParam. It moves the focus
    // through the dialog manager, which also updates the default button's look; SetFocus alone
    // would skip that step.
    SendMessage(m_dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(IDCANCEL)), true);
    EXPECT_TRUE(ShowsDefault(IDCANCEL));
    EXPECT_FALSE(ShowsDefault(IDOK));
    Press(VK_RETURN);
    EXPECT_EQ(g_commands, (std::vector<int>{IDOK, IDCANCEL}));

    SendMessage(m_dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(11)), true);
    EXPECT_TRUE(ShowsDefault(IDOK));  // back to the dialog's default once a non-button has the focus
    EXPECT_FALSE(ShowsDefault(IDCANCEL));
}

TEST_F(DialogManager, EscapeGivesCancelEvenFromAControlWantingAllKeys) {
    // The first press comes from the edit box, which has the focus at the start; the second comes
    // from control 40. Both have to give IDCANCEL.
    Press(VK_ESCAPE);
    SetFocus(Item(40));
    Press(VK_ESCAPE);
    EXPECT_EQ(g_commands, (std::vector<int>{IDCANCEL, IDCANCEL}));
}

TEST_F(DialogManager, AControlWantingAllKeysGetsEnterAndTab) {
    SetFocus(Item(40));
    // Cleared after the focus change so that the record holds nothing but what the two keys bring.
    test::ReceivedInput().clear();
    Press(VK_RETURN);
    Press(VK_TAB);
    EXPECT_TRUE(g_commands.empty());
    EXPECT_EQ(GetFocus(), Item(40));
    std::vector<std::pair<UINT, WPARAM>> got;
    for (const auto& input : test::ReceivedInput()) {
        got.emplace_back(input.message, input.wParam);
    }
    // Key press and character arrive in pairs, so the keys were still translated though the dialog
    // manager took neither: no IDOK command was sent and the focus did not move.
    const std::vector<std::pair<UINT, WPARAM>> expected = {
        {WM_KEYDOWN, VK_RETURN}, {WM_CHAR, L'\r'}, {WM_KEYDOWN, VK_TAB}, {WM_CHAR, L'\t'}};
    EXPECT_EQ(got, expected);
}

TEST_F(DialogManager, AMnemonicFocusesItsControl) {
    SetFocus(Item(IDCANCEL));
    // Cleared so that the first entry is the selection message the edit box gets along with the
    // focus.
    test::ReceivedInput().clear();
    Press('N', VK_MENU);  // the label's mnemonic focuses the edit box after it, its text selected
    EXPECT_EQ(GetFocus(), Item(11));
    ASSERT_FALSE(test::ReceivedInput().empty());
    EXPECT_EQ(test::ReceivedInput().front().message, EM_SETSEL);
    // The template's "Two" has no mnemonic, so one is added at run time; it is found all the same.
    SetWindowText(Item(21), L"&Two");
    Press('T', VK_MENU);  // a button's focuses and clicks it
    EXPECT_EQ(GetFocus(), Item(21));
    EXPECT_EQ(g_commands, std::vector<int>{21});
}

// Repeats the base unit calculation with the dialog's own font and compares the result with the
// sizes the dialog gave its control and its client area.
TEST(DialogUnits, AControlOf50By14DialogUnitsGetsThePixelSizeOfTheMeasuredBaseUnits) {
    test::RegisterTestControls();
    DialogTemplate dialog;
    dialog.style = WS_POPUP | DS_SETFONT;
    dialog.rect = {0, 0, 100, 50};
    dialog.font = DialogFontTemplate{9, 400, false, L"MS Shell Dlg"};
    dialog.items = {{L"BUTTON", 1, L"OK", kChild, 0, {10, 8, 60, 22}}};
    HWND hwnd = CreateDialogIndirectParam(dialog, nullptr, RecordCommands, 0);
    ASSERT_NE(hwnd, nullptr);

    LOGFONT font;
    GetFontInfo(reinterpret_cast<HFONT>(SendMessage(hwnd, WM_GETFONT, 0, 0)), &font);
    // 9 points at 96 dots per inch are 9 * 96 / 72 = 12 pixels; the minus sign means character
    // height rather than cell height.
    EXPECT_EQ(font.lfHeight, -12);
    HDC dc = GetDC(nullptr);
    SelectFont(dc, reinterpret_cast<HFONT>(SendMessage(hwnd, WM_GETFONT, 0, 0)));
    SIZE letters;
    GetTextExtentPoint32(dc, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", &letters);
    TEXTMETRIC metrics;
    GetTextMetrics(dc, &metrics);
    ReleaseDC(nullptr, dc);
    // The average width of the 52 letters, rounded: a text 364 pixels wide gives 364 / 26 = 14,
    // and (14 + 1) / 2 = 7.
    const int baseX = (letters.cx / 26 + 1) / 2;
    const int baseY = metrics.tmHeight;
    // Lower bounds, so that a text measured as empty fails here instead of slipping through the
    // equalities below.
    EXPECT_GT(baseX, 4);
    EXPECT_GT(baseY, 10);

    RECT rect;
    GetWindowRect(GetDlgItem(hwnd, 1), &rect);
    // A horizontal unit is a quarter of baseX and a vertical one an eighth of baseY; adding half
    // the divisor rounds to nearest. With a baseX of 7, 50 units are 352 / 4 = 88 pixels.
    EXPECT_EQ(rect.right - rect.left, (50 * baseX + 2) / 4);
    EXPECT_EQ(rect.bottom - rect.top, (14 * baseY + 4) / 8);
    RECT units{0, 0, 50, 14};
    MapDialogRect(hwnd, &units);
    EXPECT_EQ(units.right, rect.right - rect.left);
    GetClientRect(hwnd, &rect);
    // The template's size is that of the client area, so the client rectangle is compared and not
    // the window's.
    EXPECT_EQ(rect.right, (100 * baseX + 2) / 4);
    DestroyWindow(hwnd);
}

TEST(DialogUnits, ADialogCentredOnThePointerStaysWithinTheWorkArea) {
    DialogTemplate dialog;
    dialog.style = WS_POPUP | DS_CENTERMOUSE;
    dialog.rect = {0, 0, 100, 50};
    const RECT work = WorkArea();
    // In the middle of the work area the dialog fits around the pointer. Two pixels from a corner
    // it cannot, so the case checks just that it was kept inside.
    const struct {
        POINT pointer;
        bool centred;
    } kCases[] = {{{work.right / 2, work.bottom / 2}, true},
                  {{work.left + 2, work.top + 2}, false},
                  {{work.right - 2, work.bottom - 2}, false}};
    // The loop variable shares its name with the namespace, yet test:: below still works: a name
    // before :: is looked up among namespaces, types and templates, not variables.
    for (const auto& test : kCases) {
        InjectMouse(WM_MOUSEMOVE, test.pointer);
        // The injected move has to be processed first, because the dialog reads the pointer's
        // position as it is created.
        test::RunQueueUntilIdle();
        HWND hwnd = CreateDialogIndirectParam(dialog, nullptr, RecordCommands, 0);
        ASSERT_NE(hwnd, nullptr);
        RECT rect;
        GetWindowRect(hwnd, &rect);
        if (test.centred) {
            // One pixel of tolerance covers the integer halving of odd sizes.
            EXPECT_LE(std::abs((rect.left + rect.right) / 2 - test.pointer.x), 1);
            EXPECT_LE(std::abs((rect.top + rect.bottom) / 2 - test.pointer.y), 1);
        }
        EXPECT_GE(rect.left, work.left);
        EXPECT_GE(rect.top, work.top);
        EXPECT_LE(rect.right, work.right);
        EXPECT_LE(rect.bottom, work.bottom);
        DestroyWindow(hwnd);
    }
}

TEST(DialogTemplates, ReadFromJsonWithStyleNames) {
    const auto dialog = ParseDialogTemplate(R"({"style": "WS_POPUP | WS_CAPTION", "rect": [1, 2, 30, 40],
        "caption": "Über", "font": {"size": 8, "face": "MS Shell Dlg"},
        "controls": [{"class": "BUTTON", "id": 1, "text": "OK", "style": "WS_VISIBLE | BS_DEFPUSHBUTTON",
                      "rect": [5, 6, 50, 14]}]})");
    ASSERT_TRUE(dialog);
    // DS_SETFONT is not in the text; the parser adds it because a font is given.
    EXPECT_EQ(dialog->style, WS_POPUP | WS_CAPTION | DS_SETFONT);
    // Width and height become corners: [1, 2, 30, 40] ends at 1 + 30 = 31 and 2 + 40 = 42.
    EXPECT_EQ(dialog->rect, (RECT{1, 2, 31, 42}));
    EXPECT_EQ(dialog->caption, L"Über");
    ASSERT_EQ(dialog->items.size(), 1u);
    EXPECT_EQ(dialog->items[0].style, WS_VISIBLE | BS_DEFPUSHBUTTON);
    EXPECT_EQ(dialog->items[0].rect, (RECT{5, 6, 55, 20}));

    // Among these are empty text, a top level that is not an object, an unknown style name, no
    // rectangle, controls that are incomplete or not objects, an empty class name, bytes that are
    // not UTF-8, and font fields given as strings. Each must be refused as a whole, not read in
    // part.
    for (const char* bad : {"", "[]", R"({"style": "WS_NOSUCH", "rect": [0, 0, 1, 1]})", R"({"style": 0})",
                            R"({"rect": [0, 0, 1, 1], "controls": [{"class": "BUTTON"}]})",
                            R"({"rect": [0, 0, 1, 1], "controls": [0]})", R"({"rect": [0, 0, 1, 1], "controls": [[]]})",
                            R"({"rect": [0, 0, 1, 1], "controls": [{"class": "", "id": 1, "rect": [0, 0, 1, 1]}]})",
                            "{\"rect\": [0, 0, 1, 1], \"controls\": [{\"class\": \"\xff\xff\", \"id\": 1, "
                            "\"rect\": [0, 0, 1, 1]}]}",
                            R"({"rect": [0, 0, 1, 1], "font": {"size": 8, "face": "f", "weight": "bold"}})",
                            R"({"rect": [0, 0, 1, 1], "font": {"size": 8, "face": "f", "italic": "yes"}})"}) {
        EXPECT_FALSE(ParseDialogTemplate(bad)) << bad;
    }
    // 5000 open brackets must end in a refusal and not in unbounded recursion.
    EXPECT_FALSE(ParseDialogTemplate(R"({"rect": [0, 0, 1, 1], "controls": )" + std::string(5000, '[')))
        << "nested past the reader's limit";
    EXPECT_FALSE(LoadDialogTemplate(60000));
}

}  // namespace
