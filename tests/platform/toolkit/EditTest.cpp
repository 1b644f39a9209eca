/*
 * Drives edit boxes as a user and a parent window would: a control host creates them, feeds them
 * keys and mouse input and records the notices they send, and messages read their state back. Each
 * fixture test gets its first box from Make, which focuses it and then forgets earlier notices, so
 * the expected lists hold only what the test causes. A box created directly through the host gets
 * no focus from Make. The clipboard is shared, so tests put their own text there before they
 * paste. The last two tests need no window: they check the text model and the parsing of style
 * names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/toolkit/clipboard/Clipboard.h"
#include "platform/toolkit/controls/ComboBox.h"
#include "platform/toolkit/controls/Edit.h"
#include "platform/toolkit/controls/EditText.h"
#include "platform/toolkit/controls/SystemClasses.h"
#include "platform/toolkit/controls/ToolTip.h"
#include "platform/toolkit/controls/Trackbar.h"
#include "platform/toolkit/controls/UpDown.h"
#include "platform/toolkit/dialog/StyleNames.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTree.h"
#include "tests/platform/toolkit/ControlHost.h"

namespace {

using namespace plat;

class Edit : public ::testing::Test {
protected:
    // The classes have to be registered before Make can create a WC_EDIT window.
    Edit() { RegisterSystemClasses(); }

    HWND Make(DWORD style, RECT rect = {10, 10, 210, 30}) {
        HWND edit = m_host.Create(WC_EDIT, style, rect);
        SetFocus(edit);
        // Cleared after the focus is set, as gaining it sends EN_SETFOCUS, which would otherwise
        // head each list of notices.
        m_host.Notices().clear();
        return edit;
    }
    static std::pair<int, int> Selection(HWND edit) {
        DWORD start = 0;
        DWORD end = 0;
        // The ends come back through the two pointers, as the packed return value has only 16 bits
        // for each.
        SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return {static_cast<int>(start), static_cast<int>(end)};
    }
    // A failed ASSERT_TRUE leaves only this helper; the calling test runs on.
    static void PutOnClipboard(const std::wstring& text) { ASSERT_TRUE(PutClipboardText(nullptr, text)); }
    // The balloon an edit box shows: a visible tooltip window among the top-level windows.
    HWND Balloon() const {
        // The walk covers the host window's siblings from the top of the z-order. A tooltip window
        // that exists but is hidden does not count, so null means that no balloon is shown.
        for (HWND hwnd = GetWindow(m_host.Window(), GW_HWNDFIRST); hwnd; hwnd = GetWindow(hwnd, GW_HWNDNEXT)) {
            std::wstring name;
            GetClassName(hwnd, &name);
            if (name == TOOLTIPS_CLASS && IsWindowVisible(hwnd)) {
                return hwnd;
            }
        }
        return nullptr;
    }

    test::ControlHost m_host;
};

TEST_F(Edit, TakesTypingSelectionByKeysAndItsLimit) {
    HWND edit = Make(ES_AUTOHSCROLL);
    m_host.Type(L"hello");
    EXPECT_EQ(GetWindowText(edit), L"hello");
    EXPECT_EQ(m_host.Codes(WM_COMMAND).size(), 10u);  // EN_UPDATE and EN_CHANGE for each character
    EXPECT_TRUE(SendMessage(edit, EM_GETMODIFY, 0, 0));

    // From the caret at 5, two steps left select 3 to 5, "lo". The typed "p" replaces them and "!"
    // follows it, which makes "help!".
    m_host.Press(VK_LEFT, VK_SHIFT);
    m_host.Press(VK_LEFT, VK_SHIFT);
    EXPECT_EQ(Selection(edit), std::make_pair(3, 5));
    m_host.Type(L"p!");
    EXPECT_EQ(GetWindowText(edit), L"help!");

    // Five of the six characters are taken, so "x" still fits, while "y" and "z" are refused with
    // one EN_MAXTEXT each.
    SendMessage(edit, EM_LIMITTEXT, 6, 0);
    m_host.Notices().clear();
    m_host.Type(L"xyz");
    EXPECT_EQ(GetWindowText(edit), L"help!x");
    EXPECT_EQ(m_host.Codes(WM_COMMAND), (std::vector<UINT>{EN_UPDATE, EN_CHANGE, EN_MAXTEXT, EN_MAXTEXT}));

    // Delete at the start takes the "h", Backspace at the end takes the "x".
    m_host.Press(VK_HOME);
    m_host.Press(VK_DELETE);
    m_host.Press(VK_END);
    m_host.Press(VK_BACK);
    EXPECT_EQ(GetWindowText(edit), L"elp!");
}

TEST_F(Edit, PastesTheFirstLineUpToTheLimitAndCopiesAndCuts) {
    HWND edit = Make(ES_AUTOHSCROLL);
    SendMessage(edit, EM_LIMITTEXT, 5, 0);
    PutOnClipboard(L"abcdefgh\r\nsecond");
    m_host.Press('V', VK_CONTROL);
    EXPECT_EQ(GetWindowText(edit), L"abcde");
    // The cut text still goes in, as one change, and EN_MAXTEXT comes before its pair of notices.
    EXPECT_EQ(m_host.Codes(WM_COMMAND), (std::vector<UINT>{EN_MAXTEXT, EN_UPDATE, EN_CHANGE}));

    // The end is exclusive, so 1 to 3 is "bc". Copying keeps the selection, and the cut that
    // follows takes the same two characters.
    SendMessage(edit, EM_SETSEL, 1, 3);
    m_host.Press('C', VK_CONTROL);
    EXPECT_EQ(ClipboardText(), L"bc");
    m_host.Press('X', VK_CONTROL);
    EXPECT_EQ(GetWindowText(edit), L"ade");
    m_host.Press('A', VK_CONTROL);
    EXPECT_EQ(Selection(edit), std::make_pair(0, 3));
}

TEST_F(Edit, NumberOnlyRefusesALetterWithItsBalloon) {
    HWND edit = Make(ES_NUMBER | ES_AUTOHSCROLL);
    m_host.Type(L"12a");
    EXPECT_EQ(GetWindowText(edit), L"12");
    HWND balloon = Balloon();
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(GetWindowText(balloon), kNumberOnlyText);
    EXPECT_TRUE(GetWindowLongPtr(balloon, GWL_STYLE) & TTS_BALLOON);
    RECT tip;
    RECT box;
    GetWindowRect(balloon, &tip);
    GetWindowRect(edit, &box);
    EXPECT_GE(tip.top, box.top);  // under the caret's line, not over the box's text

    m_host.Type(L"3");  // the next key takes the balloon away
    EXPECT_EQ(GetWindowText(edit), L"123");
    EXPECT_EQ(Balloon(), nullptr);

    PutOnClipboard(L"4x");  // a paste is held to the same rule
    // One wrong character refuses the whole paste: the 4 does not go in either.
    m_host.Press('V', VK_CONTROL);
    EXPECT_EQ(GetWindowText(edit), L"123");
    EXPECT_NE(Balloon(), nullptr);
    // Losing the focus takes the balloon away too.
    SetFocus(nullptr);
    EXPECT_EQ(Balloon(), nullptr);
}

TEST_F(Edit, ShowsAndHidesABalloonOnRequest) {
    HWND edit = Make(ES_AUTOHSCROLL);
    EDITBALLOONTIP tip;
    tip.pszTitle = L"Invalid";
    tip.pszText = L"Enter the code";
    tip.ttiIcon = TTI_ERROR;
    EXPECT_TRUE(SendMessage(edit, EM_SHOWBALLOONTIP, 0, reinterpret_cast<LPARAM>(&tip)));
    ASSERT_NE(Balloon(), nullptr);
    EXPECT_EQ(GetWindowText(Balloon()), L"Enter the code");
    EXPECT_TRUE(SendMessage(edit, EM_HIDEBALLOONTIP, 0, 0));
    EXPECT_EQ(Balloon(), nullptr);
    // Hiding reports whether there was a balloon to hide, so the second request fails.
    EXPECT_FALSE(SendMessage(edit, EM_HIDEBALLOONTIP, 0, 0));
}

TEST_F(Edit, PasswordKeepsItsTextFromTheClipboard) {
    HWND edit = Make(ES_PASSWORD | ES_AUTOHSCROLL);
    // Put there first, so that a copy or cut that went through would show as a changed clipboard.
    PutOnClipboard(L"before");
    m_host.Type(L"secret");
    EXPECT_EQ(GetWindowText(edit), L"secret");
    EXPECT_EQ(SendMessage(edit, EM_GETPASSWORDCHAR, 0, 0), L'\u25CF');
    m_host.Press('A', VK_CONTROL);
    m_host.Press('C', VK_CONTROL);
    m_host.Press('X', VK_CONTROL);
    EXPECT_EQ(ClipboardText(), L"before");
    EXPECT_EQ(GetWindowText(edit), L"secret");
}

TEST_F(Edit, ReadOnlyRefusesChangesButCopies) {
    HWND edit = Make(ES_READONLY | ES_AUTOHSCROLL);
    SetWindowText(edit, L"fixed");
    // Setting the text works on a read-only box and sends EN_UPDATE and EN_CHANGE, which must not
    // count as notices of the refused input.
    m_host.Notices().clear();
    m_host.Type(L"x");
    m_host.Press(VK_BACK);
    m_host.Press(VK_DELETE);
    PutOnClipboard(L"new");
    m_host.Press('V', VK_CONTROL);
    EXPECT_EQ(GetWindowText(edit), L"fixed");
    EXPECT_TRUE(m_host.Codes(WM_COMMAND).empty());
    // 0 to -1 selects the whole text. The selection outlasts the copy and the change of style, so
    // the "x" typed at the end replaces all of "fixed".
    SendMessage(edit, EM_SETSEL, 0, -1);
    m_host.Press('C', VK_CONTROL);
    EXPECT_EQ(ClipboardText(), L"fixed");
    SendMessage(edit, EM_SETREADONLY, 0, 0);
    m_host.Type(L"x");
    EXPECT_EQ(GetWindowText(edit), L"x");
}

TEST_F(Edit, TellsItsParentOfFocusAndOfTextSetInASingleLineBox) {
    HWND single = Make(ES_AUTOHSCROLL);
    HWND multi = m_host.Create(WC_EDIT, ES_MULTILINE, {10, 40, 210, 100}, 2);
    m_host.Notices().clear();
    SetFocus(multi);
    SetWindowText(single, L"a");
    SetWindowText(multi, L"b");
    // The order matters: the box losing the focus reports before the one gaining it. The
    // multi-line box sends nothing for its new text, so there are four notices and not six.
    const std::vector<test::Notice> expected = {{WM_COMMAND, EN_KILLFOCUS, single},
                                                {WM_COMMAND, EN_SETFOCUS, multi},
                                                {WM_COMMAND, EN_UPDATE, single},
                                                {WM_COMMAND, EN_CHANGE, single}};
    EXPECT_EQ(m_host.Notices(), expected);
    // Text set by the program leaves the modified flag clear, while typing sets it.
    EXPECT_FALSE(SendMessage(single, EM_GETMODIFY, 0, 0));
}

TEST_F(Edit, SelectsWithTheMouseAndMapsPositionsToCharacters) {
    HWND edit = Make(ES_AUTOHSCROLL);
    SetWindowText(edit, L"abcdef");
    // Each index is turned into a point and back and must return unchanged. The low word of the
    // answer is the character, the high word its line, 0 in a single-line box.
    for (int index = 0; index < 6; ++index) {
        const auto pos = SendMessage(edit, EM_POSFROMCHAR, static_cast<WPARAM>(index), 0);
        ASSERT_NE(pos, -1) << index;
        const auto back = SendMessage(edit, EM_CHARFROMPOS, 0, pos);
        EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(back)), index);
        EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(back)), 0);
    }
    // Index 6 is the end of "abcdef", where there is no character, so it has no position.
    EXPECT_EQ(SendMessage(edit, EM_POSFROMCHAR, 6, 0), -1);

    const auto at = [&](int index) {
        const auto pos = SendMessage(edit, EM_POSFROMCHAR, static_cast<WPARAM>(index), 0);
        // Two pixels down puts the point inside the line instead of on its top edge.
        return POINT{GET_X_LPARAM(pos), GET_Y_LPARAM(pos) + 2};
    };
    // Dragging from the left edge of character 1 to that of character 4 selects "bcd". The
    // button's release must also give up the mouse capture.
    m_host.Mouse(WM_LBUTTONDOWN, edit, at(1));
    m_host.Mouse(WM_MOUSEMOVE, edit, at(4));
    m_host.Mouse(WM_LBUTTONUP, edit, at(4));
    EXPECT_EQ(Selection(edit), std::make_pair(1, 4));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Edit, WithoutAutoScrollTakesNoMoreThanItShows) {
    // The box is 30 pixels wide. How many letters fit depends on the font, so the checks only ask
    // for some of them and fewer than ten.
    HWND narrow = Make(0, {10, 10, 40, 30});
    m_host.Type(L"wwwwwwwwww");
    const std::wstring kept = GetWindowText(narrow);
    EXPECT_LT(kept.size(), 10u);
    EXPECT_FALSE(kept.empty());
    // A full box is reported like a reached limit, though no limit was set here.
    EXPECT_EQ(m_host.Codes(WM_COMMAND).back(), EN_MAXTEXT);

    HWND scrolling = Make(ES_AUTOHSCROLL, {10, 40, 40, 60});
    m_host.Type(L"wwwwwwwwww");
    EXPECT_EQ(GetWindowText(scrolling).size(), 10u);
    // The position is signed: GET_X_LPARAM keeps the sign, where LOWORD would turn a small
    // negative value into a large positive one.
    EXPECT_LT(GET_X_LPARAM(SendMessage(scrolling, EM_POSFROMCHAR, 0, 0)), 0);  // scrolled to keep the caret shown
}

TEST_F(Edit, MarginsMoveTheTextWithinTheBox) {
    HWND edit = Make(ES_AUTOHSCROLL);  // 200 pixels wide
    m_host.Type(L"abc");
    RECT format;
    SendMessage(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    const LONG start = GET_X_LPARAM(SendMessage(edit, EM_POSFROMCHAR, 0, 0));
    EXPECT_EQ(start, format.left);
    // Only the side named by the flag changes, so the 0 given for the left margin is ignored and
    // its initial 2 remains.
    SendMessage(edit, EM_SETMARGINS, EC_RIGHTMARGIN, MAKELPARAM(0, 30));
    EXPECT_EQ(SendMessage(edit, EM_GETMARGINS, 0, 0), MAKELPARAM(2, 30));  // the left one kept
    SendMessage(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(10, 40));
    RECT narrowed;
    SendMessage(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&narrowed));
    // Both differences count from the first rectangle, taken with margins of 2: 10 - 2 = 8 on the
    // left and 40 - 2 = 38 on the right.
    EXPECT_EQ(narrowed.left, format.left + 8);
    EXPECT_EQ(narrowed.right, format.right - 38);
    EXPECT_EQ(GET_X_LPARAM(SendMessage(edit, EM_POSFROMCHAR, 0, 0)), start + 8);
}

TEST_F(Edit, MultiLineTakesEnterWhenItWantsItAndMovesBetweenLines) {
    HWND edit = Make(ES_MULTILINE | ES_WANTRETURN | ES_AUTOHSCROLL, {10, 10, 210, 110});
    m_host.Type(L"ab");
    m_host.Press(VK_RETURN);
    m_host.Type(L"cde");
    EXPECT_EQ(GetWindowText(edit), L"ab\r\ncde");
    EXPECT_EQ(SendMessage(edit, EM_GETLINECOUNT, 0, 0), 2);
    m_host.Press(VK_UP);
    // -1 asks for the line the caret is in, which is the first one after the Up key.
    EXPECT_EQ(SendMessage(edit, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 0);
    m_host.Press(VK_END);
    m_host.Press(VK_DELETE);  // the line break goes as a whole
    EXPECT_EQ(GetWindowText(edit), L"abcde");
}

TEST_F(Edit, AnswersTheDialogManagerAsItsKindDoes) {
    HWND single = Make(ES_AUTOHSCROLL);
    HWND multi = m_host.Create(WC_EDIT, ES_MULTILINE, {10, 40, 210, 100}, 2);
    HWND wantsReturn = m_host.Create(WC_EDIT, ES_MULTILINE | ES_WANTRETURN, {10, 110, 210, 170}, 3);
    constexpr LRESULT kBase = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    struct Case {
        HWND edit;
        UINT key;
        LRESULT code;
    };
    // A multi-line box claims ordinary keys but leaves Enter, Escape and Tab to the dialog, which
    // uses them for its default button, for cancelling and for moving the focus. ES_WANTRETURN
    // makes it claim Enter as well. A single-line box claims neither letters nor Enter this way.
    const std::vector<Case> cases = {
        {single, 'A', kBase},
        {single, VK_RETURN, kBase},
        {multi, 'A', kBase | DLGC_WANTALLKEYS},
        {multi, VK_RETURN, kBase},
        {multi, VK_ESCAPE, kBase},
        {multi, VK_TAB, kBase},
        {wantsReturn, VK_RETURN, kBase | DLGC_WANTALLKEYS},
    };
    for (const auto& c : cases) {
        // The answer depends on the key, so the message being asked about goes along in lParam.
        MSG msg{c.edit, WM_KEYDOWN, c.key, 0, 0, {}};
        EXPECT_EQ(SendMessage(c.edit, WM_GETDLGCODE, c.key, reinterpret_cast<LPARAM>(&msg)), c.code) << c.key;
    }
}

TEST_F(Edit, KeepsACueBannerForSingleLineBoxesOnly) {
    HWND single = Make(ES_AUTOHSCROLL);
    HWND multi = m_host.Create(WC_EDIT, ES_MULTILINE, {10, 40, 210, 100}, 2);
    // The 1 asks for the banner to stay visible while the empty box has the focus.
    EXPECT_TRUE(SendMessage(single, EM_SETCUEBANNER, 1, reinterpret_cast<LPARAM>(L"port")));
    EXPECT_FALSE(SendMessage(multi, EM_SETCUEBANNER, 1, reinterpret_cast<LPARAM>(L"port")));
    wchar_t buffer[3] = {};
    EXPECT_TRUE(SendMessage(single, EM_GETCUEBANNER, reinterpret_cast<WPARAM>(buffer), 3));
    EXPECT_EQ(std::wstring(buffer), L"po");  // cut to the buffer, terminated
}

TEST(EditText, KeepsLineBreaksWholeAtTheLimitAndWhenErasing) {
    detail::EditText text;
    text.SetLimit(3);
    bool truncated = false;
    EXPECT_EQ(text.ReplaceSelection(L"ab\r\ncd", truncated), 2u);  // "ab\r" would split the break
    EXPECT_TRUE(truncated);
    // 0 lifts the limit. The caret stands after "ab", so the next insertion makes "ab\r\ncd"
    // without a cut. The flag is still true from the first call, so the check also shows that each
    // call sets it anew.
    text.SetLimit(0);
    text.ReplaceSelection(L"\r\ncd", truncated);
    EXPECT_FALSE(truncated);
    // Position 4 is just behind the break. Erasing backwards takes both of its characters; at
    // position 0 there is nothing to take and the call returns false.
    text.MoveCaret(4, false);
    EXPECT_TRUE(text.Erase(true));
    EXPECT_EQ(text.Text(), L"abcd");
    text.MoveCaret(0, false);
    EXPECT_FALSE(text.Erase(true));
    // The 9 becomes 4, and the ends may come in either order: 4 to 1 selects the same "bcd" as 1
    // to 4.
    text.Select(9, 1);  // beyond the end stands for the end
    EXPECT_EQ(text.Selected(), L"bcd");
}

TEST(ControlStyleNames, TemplatesNameTheStylesOfTheTextAndCommonControls) {
    EXPECT_EQ(ParseStyleNames("ES_NUMBER | ES_RIGHT | ES_READONLY"), ES_NUMBER | ES_RIGHT | ES_READONLY);
    EXPECT_EQ(ParseStyleNames("CBS_DROPDOWN|CBS_AUTOHSCROLL"), CBS_DROPDOWN | CBS_AUTOHSCROLL);
    // The expected value is the sum of the five flags: 0x4 + 0x10 + 0x20 + 0x100 + 0x1.
    EXPECT_EQ(ParseStyleNames("UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS | UDS_HOTTRACK | UDS_WRAP"), 0x135u);
    EXPECT_EQ(ParseStyleNames("TBS_BOTH | TBS_AUTOTICKS"), TBS_BOTH | TBS_AUTOTICKS);
}

}  // namespace
