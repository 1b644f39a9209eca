/*
 * Turns keyboard messages for a dialog and its descendants into focus moves, button clicks and
 * WM_COMMAND messages, and dispatches the ones it does not consume. IsDialogMessage is the entry
 * point for a message loop: it checks that the message belongs to the dialog, then passes key
 * presses to HandleKey and characters to ActOnMnemonic. Both go by the WM_GETDLGCODE answer of the
 * control concerned, so that reply decides how the keyboard treats it. Nothing is remembered
 * between messages; focus, styles and default button are asked of the windows each time.
 */
#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/toolkit/dialog/DialogState.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTree.h"

namespace plat {
namespace {

bool IsButton(LRESULT code) {
    return (code & (DLGC_BUTTON | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON | DLGC_RADIOBUTTON)) != 0;
}

void Command(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    // A disabled control blocks the command, so Escape does nothing while the Cancel button is
    // disabled. An id without a control still goes out, with a null lParam, so a dialog without a
    // Cancel button also hears of Escape.
    if (control && !IsWindowEnabled(control)) {
        return;
    }
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

// Enter: the focused push button, else the dialog's default button, else IDOK.
void PressDefault(HWND dialog, HWND focus, LRESULT code) {
    if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
        Command(dialog, GetDlgCtrlID(focus));
        return;
    }
    const auto answer = static_cast<std::uintptr_t>(SendMessage(dialog, DM_GETDEFID, 0, 0));
    // The reply holds DC_HASDEFID in its high word and the id in its low word; a reply without
    // that mark, such as 0, means there is no default id.
    Command(dialog, HIWORD(answer) == DC_HASDEFID ? LOWORD(answer) : IDOK);
}

void MoveInGroup(HWND dialog, HWND focus, bool previous) {
    HWND next = GetNextDlgGroupItem(dialog, focus, previous);
    // The search gives back `focus` itself when the group has no other usable control; stopping
    // here keeps a lone radio button from being clicked again.
    if (!next || next == focus) {
        return;
    }
    detail::FocusDialogControl(dialog, next);
    // An arrow key selects the radio button it reaches; other controls get the focus alone.
    if (SendMessage(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
        SendMessage(next, BM_CLICK, 0, 0);
    }
}

// The control whose text marks `letter` with "&" ("&&" is a plain ampersand), searched in tab order after the
// focus.
HWND FindMnemonic(HWND dialog, HWND focus, wchar_t letter) {
    const auto wanted = std::towlower(static_cast<wint_t>(letter));
    HWND start = focus && IsChild(dialog, focus) ? focus : nullptr;
    HWND found = nullptr;
    std::vector<HWND> controls;
    EnumChildWindows(dialog, [&](HWND hwnd) {
        controls.push_back(hwnd);
        return true;
    });
    const auto from = std::find(controls.begin(), controls.end(), start);
    // The search begins one past the focus and wraps round, so the focused control comes last and
    // controls sharing a letter take turns: with 5 controls and the focus at index 2, the order is
    // 3, 4, 0, 1, 2. Without a focused child it begins at index 0.
    const std::size_t offset = from == controls.end() ? 0 : static_cast<std::size_t>(from - controls.begin()) + 1;
    for (std::size_t i = 0; i < controls.size() && !found; ++i) {
        const HWND hwnd = controls[(offset + i) % controls.size()];
        // A label with SS_NOPREFIX shows its "&" as plain text, so it has no mnemonic. DLGC_STATIC
        // is tested first because the same style bit has another meaning in other control classes.
        if (!IsWindowVisible(hwnd) || !IsWindowEnabled(hwnd) ||
            ((SendMessage(hwnd, WM_GETDLGCODE, 0, 0) & DLGC_STATIC) &&
             (GetWindowLongPtr(hwnd, GWL_STYLE) & SS_NOPREFIX))) {
            continue;
        }
        const std::wstring text = GetWindowText(hwnd);
        // Going on two characters later skips "&&" as a pair: in "A&&B&C" the matches are at 1 and
        // 4, and only C counts. A trailing "&" marks nothing.
        for (std::size_t at = text.find(L'&'); at != std::wstring::npos && at + 1 < text.size();
             at = text.find(L'&', at + 2)) {
            if (text[at + 1] != L'&' && std::towlower(static_cast<wint_t>(text[at + 1])) == wanted) {
                found = hwnd;
                break;
            }
        }
    }
    return found;
}

// A label's mnemonic focuses the control after it; a button's focuses and clicks it.
bool ActOnMnemonic(HWND dialog, HWND focus, wchar_t letter) {
    const HWND target = FindMnemonic(dialog, focus, letter);
    if (!target) {
        return false;
    }
    const LRESULT code = SendMessage(target, WM_GETDLGCODE, 0, 0);
    if (code & DLGC_STATIC) {
        // The walk starts from the label's own place in the tab order, even if the label is no tab
        // stop, so a label must come just before its control.
        detail::FocusDialogControl(dialog, GetNextDlgTabItem(dialog, target, false));
    } else {
        detail::FocusDialogControl(dialog, target);
        if (IsButton(code)) {
            SendMessage(target, BM_CLICK, 0, 0);
        }
    }
    return true;
}

// Handles a navigation key; false when the key is the control's own.
bool HandleKey(HWND dialog, MSG* msg) {
    // The key and the message go along with the question, so a control can claim this one key.
    // DLGC_WANTMESSAGE overrides everything below, and is the only way for a control to keep Enter
    // or Escape.
    const LRESULT code = SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
    if (code & DLGC_WANTMESSAGE) {
        return false;
    }
    switch (msg->wParam) {
        case VK_TAB:
            if (code & DLGC_WANTTAB) {
                return false;
            }
            detail::FocusDialogControl(dialog,
                                       GetNextDlgTabItem(dialog, msg->hwnd, (GetKeyState(VK_SHIFT) & kKeyDown) != 0));
            return true;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
            if (code & DLGC_WANTARROWS) {
                return false;
            }
            MoveInGroup(dialog, msg->hwnd, msg->wParam == VK_LEFT || msg->wParam == VK_UP);
            return true;
        case VK_RETURN:
            PressDefault(dialog, msg->hwnd, code);
            return true;
        case VK_ESCAPE:
            Command(dialog, IDCANCEL);
            return true;
        default:
            return false;
    }
}

}  // namespace

bool IsDialogMessage(HWND dialog, MSG* msg) {
    if (!msg || !IsWindow(dialog) || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))) {
        return false;
    }
    bool handled = false;
    if (msg->message == WM_KEYDOWN) {
        handled = HandleKey(dialog, msg);
    } else if (msg->message == WM_SYSCHAR) {
        handled = ActOnMnemonic(dialog, msg->hwnd, static_cast<wchar_t>(msg->wParam));
    } else if (msg->message == WM_CHAR && msg->wParam > L' ' &&
               !(SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)) &
                 (DLGC_WANTCHARS | DLGC_WANTMESSAGE))) {
        // A plain letter is a mnemonic where the focus takes no characters (on a button, say).
        handled = ActOnMnemonic(dialog, msg->hwnd, static_cast<wchar_t>(msg->wParam));
    }
    // A consumed key is not translated, so no WM_CHAR follows it to the control.
    if (!handled) {
        TranslateMessage(msg);
        DispatchMessage(msg);
    }
    // True also for a message dispatched just above: the caller must dispatch only when the result
    // is false, or the window would get the message twice.
    return true;
}

}  // namespace plat
