/*
 * Implements the behaviour of the "EDIT" window class on top of EditData. Each message runs down a
 * chain of switches, from Handle to HandleViewMessage to HandleTextMessage, and what none of them
 * knows ends in DefWindowProc. Typing, pasting and EM_REPLACESEL all meet in Insert, which applies
 * the limits. Edits then finish in Changed, which marks the text modified and can notify the
 * parent, while mere caret or selection moves finish in SelectionMoved. Styles are read from the
 * window whenever they are needed, so a changed style counts from the next message on.
 */
#include "platform/toolkit/controls/EditControl.h"

#include <algorithm>
#include <cwctype>
#include <optional>

#include "platform/toolkit/clipboard/Clipboard.h"
#include "platform/toolkit/controls/ControlWindow.h"
#include "platform/toolkit/controls/EditData.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/Paint.h"
#include "platform/ui/WindowPos.h"

namespace plat::detail {
namespace {

bool Held(UINT vk) {
    return (GetKeyState(static_cast<int>(vk)) & kKeyDown) != 0;
}

bool Multiline(HWND hwnd) {
    return (StyleOf(hwnd) & ES_MULTILINE) != 0;
}

// After every change of the text: the view follows the caret and the parent hears of it.
void Changed(HWND hwnd, EditData& data, bool notify) {
    // Set before the parent is told, so a parent that sends EM_GETMODIFY in answer to EN_CHANGE
    // already reads true.
    data.modified = true;
    ScrollToCaret(hwnd, data);
    InvalidateRect(hwnd, nullptr, true);
    if (notify) {
        NotifyCommand(hwnd, EN_UPDATE);
        NotifyCommand(hwnd, EN_CHANGE);
    }
}

void SelectionMoved(HWND hwnd, EditData& data) {
    ScrollToCaret(hwnd, data);
    InvalidateRect(hwnd, nullptr, true);
}

// Inserts in place of the selection what the limit (and, without auto-scroll, the box's width) lets in.
bool Insert(HWND hwnd, EditData& data, std::wstring_view text) {
    // The whole model is copied, not just the string, so that undoing an insertion also brings
    // back the caret and the selection.
    const EditText before = data.text;
    bool truncated = false;
    data.text.ReplaceSelection(text, truncated);
    const DWORD style = StyleOf(hwnd);
    // The two limits act differently. The character limit lets in as much as there is room for,
    // but text that would make a line wider than the box is refused as a whole. Either case is
    // reported as EN_MAXTEXT.
    if (!(style & ES_AUTOHSCROLL) && !FitsWidth(hwnd, data)) {
        data.text = before;
        truncated = true;
    }
    if (truncated) {
        NotifyCommand(hwnd, EN_MAXTEXT);
    }
    // In a full box nothing gets in, so the modified flag stays as it was and no EN_CHANGE follows
    // the EN_MAXTEXT.
    if (data.text.Text() == before.Text()) {
        return false;
    }
    Changed(hwnd, data, true);
    return true;
}

void ShowBalloon(HWND hwnd, EditData& data, const std::wstring& title, const std::wstring& text, int icon) {
    POINT tail = PosFromChar(hwnd, data, data.text.Caret());
    // PosFromChar gives the top of the caret's line, so one line height more puts the balloon's
    // tail at the bottom of that line. The balloon is placed in screen coordinates, hence the
    // conversion.
    tail.y += LineHeight(data);
    ClientToScreen(hwnd, &tail);
    data.balloon.Show(hwnd, tail, title, text, icon);
}

// The text a paste brings: a single-line box takes the first line only; a number-only box takes digits only.
bool Paste(HWND hwnd, EditData& data) {
    const DWORD style = StyleOf(hwnd);
    auto text = TakeClipboardText(hwnd);
    if (!text || (style & ES_READONLY)) {
        return false;
    }
    if (!(style & ES_MULTILINE)) {
        // Without a line break find_first_of returns npos, the largest value, and the minimum
        // keeps the full size. "12\r\n34" is cut to "12".
        text->resize(std::min(text->size(), text->find_first_of(L"\r\n")));
    }
    // This looks only at what is left after the cut above, so "12\r\nab" is accepted as "12". One
    // character that is no digit refuses the whole paste instead of being filtered out.
    if ((style & ES_NUMBER) && !std::all_of(text->begin(), text->end(), [](wchar_t c) { return std::iswdigit(c); })) {
        ShowBalloon(hwnd, data, kNumberOnlyTitle, kNumberOnlyText, TTI_ERROR);
        return false;
    }
    return Insert(hwnd, data, *text);
}

// A password's characters never leave the box.
bool Copy(HWND hwnd, const EditData& data) {
    // ES_PASSWORD counts only in a single-line box; a multi-line box with that style can still be
    // copied from.
    const bool secret = (StyleOf(hwnd) & ES_PASSWORD) && !Multiline(hwnd);
    // The clipboard is touched only once both checks have passed. The result tells a cut whether
    // the text really reached the clipboard, so that a failed copy does not lose it.
    return data.text.HasSelection() && !secret && PutClipboardText(hwnd, std::wstring(data.text.Selected()));
}

bool Clear(HWND hwnd, EditData& data) {
    // The selection must be checked here, because Erase without a selection would remove the
    // character before the caret.
    if ((StyleOf(hwnd) & ES_READONLY) || !data.text.HasSelection()) {
        return false;
    }
    data.text.Erase(true);
    Changed(hwnd, data, true);
    return true;
}

void OnChar(HWND hwnd, EditData& data, wchar_t character) {
    const DWORD style = StyleOf(hwnd);
    // Typing dismisses an earlier balloon; a character refused below brings up a fresh one.
    data.balloon.Hide();
    // These control characters come before the read-only check so that selecting all and copying
    // still work in a read-only box. Paste and Clear check the style themselves.
    switch (character) {
        case 0x01:  // Ctrl+A
            data.text.Select(0, data.text.Text().size());
            SelectionMoved(hwnd, data);
            return;
        case 0x03:  // Ctrl+C
            Copy(hwnd, data);
            return;
        case 0x16:  // Ctrl+V
            Paste(hwnd, data);
            return;
        case 0x18:  // Ctrl+X
            if (Copy(hwnd, data)) {
                Clear(hwnd, data);
            }
            return;
        default:
            break;
    }
    if (style & ES_READONLY) {
        return;
    }
    // Erase returns false at the start of the text, and then the parent hears nothing.
    if (character == L'\b') {
        if (data.text.Erase(true)) {
            Changed(hwnd, data, true);
        }
    } else if (character == L'\r' || character == L'\t') {
        // Enter is stored as the pair "\r\n", the only line break EditText recognises. A
        // single-line box drops both Enter and Tab.
        if (style & ES_MULTILINE) {
            Insert(hwnd, data, character == L'\r' ? L"\r\n" : L"\t");
        }
    } else if (character >= L' ') {
        // The digit rule sits here and in Paste, not in Insert, so EM_REPLACESEL can still put
        // other characters into a number-only box.
        if ((style & ES_NUMBER) && !std::iswdigit(character)) {
            ShowBalloon(hwnd, data, kNumberOnlyTitle, kNumberOnlyText, TTI_ERROR);
            return;
        }
        Insert(hwnd, data, std::wstring_view(&character, 1));
    }
}

// Finds the start of the next or the previous word. Going forward it skips the word and then the
// spaces, going back the spaces and then the word, so both directions stop in front of a word. In
// "one two", forward from 0 gives 4; backward from 7 gives 4, and from there 0. Line breaks count
// as space.
std::size_t WordBoundary(const std::wstring& text, std::size_t from, bool forward) {
    auto space = [&](std::size_t at) { return std::iswspace(text[at]) != 0; };
    if (forward) {
        while (from < text.size() && !space(from)) {
            ++from;
        }
        while (from < text.size() && space(from)) {
            ++from;
        }
    } else {
        while (from > 0 && space(from - 1)) {
            --from;
        }
        while (from > 0 && !space(from - 1)) {
            --from;
        }
    }
    return from;
}

// The caret position a navigation key leads to, or none for keys that do not move it.
std::optional<std::size_t> Destination(HWND hwnd, const EditData& data, UINT vk) {
    const EditText& text = data.text;
    const std::size_t caret = text.Caret();
    const std::size_t line = text.LineOf(caret);
    const bool control = Held(VK_CONTROL);
    // Left and Right without Shift first drop a selection by going to its edge, even with Ctrl
    // held. With 2 to 5 selected, Left leads to 2 and Right to 5, wherever the caret was.
    const bool collapse = text.HasSelection() && !Held(VK_SHIFT);
    switch (vk) {
        case VK_LEFT:
            if (collapse) {
                return text.SelectionStart();
            }
            // Positions are unsigned, so the guard at 0 keeps the subtraction from wrapping round
            // to a huge value.
            return control ? WordBoundary(text.Text(), caret, false) : caret - (caret > 0 ? 1 : 0);
        case VK_RIGHT:
            if (collapse) {
                return text.SelectionEnd();
            }
            return control ? WordBoundary(text.Text(), caret, true) : std::min(caret + 1, text.Text().size());
        case VK_HOME:
            return control ? 0 : text.LineStart(line);
        case VK_END:
            return control ? text.Text().size() : text.LineEnd(line);
        case VK_UP:
        case VK_DOWN: {
            // Where there is no line to go to, Up leads to the start of the line and Down to its
            // end. That covers the first and last lines and any single-line box.
            if (!Multiline(hwnd) || (vk == VK_UP ? line == 0 : line + 1 >= text.LineCount())) {
                return vk == VK_UP ? text.LineStart(line) : text.LineEnd(line);
            }
            // The target is found by pixels rather than by counting characters, so the caret stays
            // in about the same column when characters differ in width.
            POINT at = PosFromChar(hwnd, data, caret);
            at.y += vk == VK_UP ? -LineHeight(data) : LineHeight(data);
            return CharFromPos(hwnd, data, at);
        }
        default:
            return std::nullopt;
    }
}

void OnKeyDown(HWND hwnd, EditData& data, UINT vk) {
    if (vk == VK_DELETE) {
        if (!(StyleOf(hwnd) & ES_READONLY) && data.text.Erase(false)) {
            Changed(hwnd, data, true);
        }
        return;
    }
    // For keys that do not navigate there is no destination, and caret and selection stay
    // untouched. With Shift held the anchor stays put, which extends the selection.
    if (const auto to = Destination(hwnd, data, vk)) {
        data.text.MoveCaret(*to, Held(VK_SHIFT));
        SelectionMoved(hwnd, data);
    }
}

void OnMouse(HWND hwnd, EditData& data, UINT message, WPARAM keys, LPARAM lParam) {
    // Without a drag under way, mouse moves and button releases mean nothing to the box.
    if (message != WM_LBUTTONDOWN && !data.dragging) {
        return;
    }
    const std::size_t at = CharFromPos(hwnd, data, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    if (message == WM_LBUTTONDOWN) {
        SetFocus(hwnd);
        // The capture keeps moves and the release coming to this box while the pointer is outside
        // it, so a drag can run past the edges.
        SetCapture(hwnd);
        data.dragging = true;
        data.text.MoveCaret(at, (keys & MK_SHIFT) != 0);
    } else if (data.dragging) {
        // The release also moves the caret, so the selection ends exactly where the button was let
        // go.
        data.text.MoveCaret(at, true);
        if (message == WM_LBUTTONUP) {
            data.dragging = false;
            ReleaseCapture();
        }
    }
    SelectionMoved(hwnd, data);
}

// Both values are narrowed to int so that -1 is recognised. A start of -1 drops the selection and
// leaves the caret in place; a negative end stands for the end of the text. In "hello", 0 and -1
// give anchor 0 and caret 5. Values past the end are clamped by Select.
LRESULT SetSelection(HWND hwnd, EditData& data, WPARAM start, LPARAM end) {
    const auto from = static_cast<int>(start);
    const auto to = static_cast<int>(end);
    if (from == -1) {
        data.text.MoveCaret(data.text.Caret(), false);
    } else {
        data.text.Select(static_cast<std::size_t>(from),
                         to < 0 ? data.text.Text().size() : static_cast<std::size_t>(to));
    }
    SelectionMoved(hwnd, data);
    return 0;
}

// Either pointer may be null. The returned value holds just 16 bits for each position, so in a
// text longer than 65535 characters the pointers are the way to get exact positions.
LRESULT GetSelection(const EditData& data, WPARAM start, LPARAM end) {
    const auto first = static_cast<DWORD>(data.text.SelectionStart());
    const auto last = static_cast<DWORD>(data.text.SelectionEnd());
    if (auto* out = reinterpret_cast<DWORD*>(start)) {
        *out = first;
    }
    if (auto* out = reinterpret_cast<DWORD*>(end)) {
        *out = last;
    }
    return MAKELPARAM(static_cast<int>(first), static_cast<int>(last));
}

// Setting the text is a change the parent hears of, except in a multi-line box.
LRESULT SetText(HWND hwnd, EditData& data, const wchar_t* text) {
    // The model is set directly, past the character limit and the width check that Insert applies.
    data.text.SetText(text ? text : L"");
    // The view goes back to the origin before Changed scrolls to the caret, which SetText has put
    // at 0.
    data.scrollX = 0;
    data.firstLine = 0;
    Changed(hwnd, data, !Multiline(hwnd));
    // Must come after Changed, which sets the flag: text set by the program does not count as
    // modified by the user.
    data.modified = false;
    return 1;
}

LRESULT PosFromCharAnswer(HWND hwnd, const EditData& data, WPARAM index) {
    // The position behind the last character is answered with -1, so an empty box answers -1 for
    // every index.
    if (index >= data.text.Text().size()) {
        return -1;
    }
    const POINT at = PosFromChar(hwnd, data, index);
    return MAKELPARAM(at.x, at.y);
}

LRESULT CharFromPosAnswer(HWND hwnd, const EditData& data, LPARAM point) {
    const std::size_t at = CharFromPos(hwnd, data, {GET_X_LPARAM(point), GET_Y_LPARAM(point)});
    return MAKELPARAM(static_cast<int>(at), static_cast<int>(data.text.LineOf(at)));
}

LRESULT SetCueBanner(HWND hwnd, EditData& data, WPARAM whenFocused, const wchar_t* text) {
    if (Multiline(hwnd)) {
        return 0;
    }
    data.cueBanner = text ? text : L"";
    data.cueWhenFocused = whenFocused != 0;
    InvalidateRect(hwnd, nullptr, true);
    return 1;
}

LRESULT ShowBalloonTip(HWND hwnd, EditData& data, const EDITBALLOONTIP* tip) {
    // The text is required, while a missing title is shown as an empty one.
    if (!tip || !tip->pszText) {
        return 0;
    }
    ShowBalloon(hwnd, data, tip->pszTitle ? tip->pszTitle : L"", tip->pszText, tip->ttiIcon);
    return 1;
}

// Multi-line boxes keep every key but Escape, Tab without Ctrl, and Enter unless they want it.
LRESULT DialogCode(HWND hwnd, const MSG* msg) {
    LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    if (!Multiline(hwnd)) {
        return code;
    }
    // The message is null when the question is not about one particular key, and then all keys are
    // claimed. For a key press, plain Tab is left to the dialog but Ctrl+Tab goes to the box.
    if (msg && msg->message == WM_KEYDOWN) {
        const bool dialogKey = msg->wParam == VK_ESCAPE || (msg->wParam == VK_TAB && !Held(VK_CONTROL)) ||
                               (msg->wParam == VK_RETURN && !(StyleOf(hwnd) & ES_WANTRETURN));
        if (dialogKey) {
            return code;
        }
    }
    return code | DLGC_WANTALLKEYS;
}

LRESULT HandleTextMessage(HWND hwnd, EditData& data, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SETTEXT:
            return SetText(hwnd, data, reinterpret_cast<const wchar_t*>(lParam));
        case WM_GETTEXT:
            return CopyText(data.text.Text(), reinterpret_cast<wchar_t*>(lParam), wParam);
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(data.text.Text().size());
        case EM_REPLACESEL:
            // A null pointer counts as empty text, which deletes the selection. Insert does not
            // look at ES_READONLY, so the program can change a read-only box this way.
            Insert(hwnd, data, lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"");
            return 0;
        case EM_LIMITTEXT:
            data.text.SetLimit(wParam);
            return 0;
        case EM_GETLIMITTEXT:
            return static_cast<LRESULT>(data.text.Limit());
        case EM_GETMODIFY:
            return data.modified;
        case EM_SETMODIFY:
            data.modified = wParam != 0;
            return 0;
        case EM_SETPASSWORDCHAR:
            // Zero turns the masking off but keeps the last character, ready for when ES_PASSWORD
            // is set again.
            data.passwordChar = wParam ? static_cast<wchar_t>(wParam) : data.passwordChar;
            ChangeStyle(hwnd, ES_PASSWORD, wParam != 0);
            InvalidateRect(hwnd, nullptr, true);
            return 0;
        case EM_GETPASSWORDCHAR:
            return (StyleOf(hwnd) & ES_PASSWORD) ? data.passwordChar : 0;
        case EM_SETREADONLY:
            ChangeStyle(hwnd, ES_READONLY, wParam != 0);
            InvalidateRect(hwnd, nullptr, true);
            return 1;
        case WM_COPY:
            Copy(hwnd, data);
            return 0;
        case WM_CUT:
            // The read-only check comes first so that a refused cut leaves the clipboard alone. In
            // a password box Copy fails, and so nothing is deleted.
            if (!(StyleOf(hwnd) & ES_READONLY) && Copy(hwnd, data)) {
                Clear(hwnd, data);
            }
            return 0;
        case WM_PASTE:
            Paste(hwnd, data);
            return 0;
        case WM_CLEAR:
            Clear(hwnd, data);
            return 0;
        case EM_SETCUEBANNER:
            return SetCueBanner(hwnd, data, wParam, reinterpret_cast<const wchar_t*>(lParam));
        case EM_GETCUEBANNER:
            // An existing banner counts as success even if CopyText returns 0.
            return CopyText(data.cueBanner, reinterpret_cast<wchar_t*>(wParam), static_cast<std::size_t>(lParam)) ||
                   !data.cueBanner.empty();
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

LRESULT HandleViewMessage(HWND hwnd, EditData& data, UINT message, WPARAM wParam, LPARAM lParam) {
    const EditText& text = data.text;
    switch (message) {
        case EM_GETSEL:
            return GetSelection(data, wParam, lParam);
        case EM_SETSEL:
            return SetSelection(hwnd, data, wParam, lParam);
        case EM_SCROLLCARET:
            SelectionMoved(hwnd, data);
            return 1;
        case EM_SETMARGINS:
            // A side whose flag is missing keeps its margin.
            if (wParam & EC_LEFTMARGIN) {
                data.leftMargin = LOWORD(lParam);
            }
            if (wParam & EC_RIGHTMARGIN) {
                data.rightMargin = HIWORD(lParam);
            }
            ScrollToCaret(hwnd, data);
            InvalidateRect(hwnd, nullptr, true);
            return 0;
        case EM_GETMARGINS:
            return MAKELPARAM(data.leftMargin, data.rightMargin);
        case EM_GETRECT:
            if (auto* rect = reinterpret_cast<RECT*>(lParam)) {
                *rect = FormatRect(hwnd, data);
            }
            return 0;
        case EM_GETLINECOUNT:
            return static_cast<LRESULT>(text.LineCount());
        case EM_LINEINDEX: {
            // A line of -1 asks for the line the caret is on.
            const std::size_t line = static_cast<int>(wParam) == -1 ? text.LineOf(text.Caret()) : wParam;
            // The range check is needed because LineStart answers the end of the text for a line
            // that does not exist, where this message must answer -1.
            return line < text.LineCount() ? static_cast<LRESULT>(text.LineStart(line)) : -1;
        }
        case EM_LINELENGTH: {
            const std::size_t line = text.LineOf(std::min<std::size_t>(wParam, text.Text().size()));
            return static_cast<LRESULT>(text.LineEnd(line) - text.LineStart(line));
        }
        case EM_LINEFROMCHAR:
            return static_cast<LRESULT>(text.LineOf(static_cast<int>(wParam) == -1 ? text.Caret() : wParam));
        case EM_GETFIRSTVISIBLELINE:
            return static_cast<LRESULT>(data.firstLine);
        case EM_POSFROMCHAR:
            return PosFromCharAnswer(hwnd, data, wParam);
        case EM_CHARFROMPOS:
            return CharFromPosAnswer(hwnd, data, lParam);
        case EM_SHOWBALLOONTIP:
            return ShowBalloonTip(hwnd, data, reinterpret_cast<const EDITBALLOONTIP*>(lParam));
        case EM_HIDEBALLOONTIP:
            return data.balloon.Hide();
        default:
            return HandleTextMessage(hwnd, data, message, wParam, lParam);
    }
}

LRESULT Handle(HWND hwnd, EditData& data, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE: {
            const auto* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
            // Goes straight to the model, not through SetText above, so the initial text sends no
            // EN_CHANGE to the parent.
            data.text.SetText(create->lpszName ? create->lpszName : L"");
            return 0;
        }
        case WM_DESTROY:
            data.balloon.Hide();
            return 0;
        case WM_SETFONT:
            // Another font moves the caret's pixel position, so the view has to follow it again.
            SelectionMoved(hwnd, data);
            return 0;
        case WM_SETFOCUS:
            InvalidateRect(hwnd, nullptr, true);
            NotifyCommand(hwnd, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            data.balloon.Hide();
            InvalidateRect(hwnd, nullptr, true);
            NotifyCommand(hwnd, EN_KILLFOCUS);
            return 0;
        case WM_CHAR:
            OnChar(hwnd, data, static_cast<wchar_t>(wParam));
            return 0;
        case WM_KEYDOWN:
            OnKeyDown(hwnd, data, static_cast<UINT>(wParam));
            return 0;
        case WM_LBUTTONDOWN:
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
            OnMouse(hwnd, data, message, wParam, lParam);
            return 0;
        case WM_CAPTURECHANGED:
            // Also ends a drag when another window takes the capture; otherwise later moves would
            // go on selecting with no button down.
            data.dragging = false;
            return 0;
        case WM_SIZE:
            SelectionMoved(hwnd, data);
            return 0;
        case WM_GETDLGCODE:
            return DialogCode(hwnd, reinterpret_cast<const MSG*>(lParam));
        case WM_ENABLE:
            InvalidateRect(hwnd, nullptr, true);
            return 0;
        default:
            return HandleViewMessage(hwnd, data, message, wParam, lParam);
    }
}

}  // namespace

bool RegisterEditClass() {
    // Handle has no painting case; PaintEdit is handed over separately for that.
    return RegisterControlClass(WC_EDIT, ControlProc<EditData, Handle, PaintEdit>, CS_DBLCLKS);
}

}  // namespace plat::detail
