/*
 * Runs the button control's window procedure and the dialog helpers that set and read check marks.
 * ButtonProc fetches the window's ButtonData, lets the shared text and font handling go first,
 * answers focus, state and paint messages itself and leaves mouse and keyboard to MouseAndKeys. A
 * mouse click, Space and BM_CLICK all end in Click, which updates an automatic button's mark
 * before it tells the parent. The mark and the pressed look change through SetCheck and SetPushed,
 * which repaint only when the value really differs.
 */
#include "platform/toolkit/controls/Button.h"

#include "platform/toolkit/controls/ButtonData.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/controls/ControlWindow.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Painting.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTree.h"

namespace plat {
namespace {

// Read from the window at each call and not kept in ButtonData, so a type changed by BM_SETSTYLE
// or a tab stop moved by SetCheck counts at once.
DWORD StyleOf(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE));
}

// The type is a number within BS_TYPEMASK, not a set of flags: compare it as a whole and never
// test single bits of it.
DWORD TypeOf(HWND hwnd) {
    return StyleOf(hwnd) & BS_TYPEMASK;
}

bool IsRadio(DWORD type) {
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

bool IsCheckable(DWORD type) {
    return IsRadio(type) || type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE ||
           type == BS_AUTO3STATE;
}

// The parent has finished handling the notice when this returns, so state it may ask for must be
// up to date before the call.
void Notify(HWND hwnd, WORD code) {
    SendMessage(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), reinterpret_cast<LPARAM>(hwnd));
}

void Redraw(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, true);
}

// A radio button checked takes the tab stop of its group, so that Tab lands on the checked one.
void SetCheck(HWND hwnd, detail::ButtonData& data, UINT check) {
    const DWORD type = TypeOf(hwnd);
    if (!IsCheckable(type)) {
        return;
    }
    // Only the three-state types keep the value as given. For the others any non-zero value
    // becomes BST_CHECKED, so BST_INDETERMINATE sent to a plain check box checks it.
    const UINT allowed = (type == BS_3STATE || type == BS_AUTO3STATE) ? check : (check ? BST_CHECKED : 0);
    // Done even when the mark stays the same, so checking a radio button again still gives it back
    // a lost tab stop.
    if (IsRadio(type)) {
        const DWORD style = StyleOf(hwnd);
        SetWindowLongPtr(hwnd, GWL_STYLE, allowed ? style | WS_TABSTOP : style & ~WS_TABSTOP);
    }
    if (data.check != allowed) {
        data.check = allowed;
        Redraw(hwnd);
    }
}

// The sibling controls of the button's group: from the nearest WS_GROUP at or before it up to the next one.
std::vector<HWND> GroupOf(HWND hwnd) {
    HWND start = hwnd;
    while (!(StyleOf(start) & WS_GROUP)) {
        const HWND previous = GetWindow(start, GW_HWNDPREV);
        // Without a WS_GROUP before it, the group begins at the first sibling.
        if (!previous) {
            break;
        }
        start = previous;
    }
    // The start is added outside the loop because its own WS_GROUP would end it. With siblings A
    // (WS_GROUP), B, C and D (WS_GROUP), asking for C walks back to A and gives A, B, C.
    std::vector<HWND> group{start};
    for (HWND next = GetWindow(start, GW_HWNDNEXT); next && !(StyleOf(next) & WS_GROUP);
         next = GetWindow(next, GW_HWNDNEXT)) {
        group.push_back(next);
    }
    return group;
}

// Works by BM_SETCHECK because each sibling's state belongs to its own window. The siblings also
// lose their tab stop this way, in SetCheck, before this button gains it.
void CheckInGroup(HWND hwnd) {
    for (HWND each : GroupOf(hwnd)) {
        if (each != hwnd && TypeOf(each) == BS_AUTORADIOBUTTON) {
            SendMessage(each, BM_SETCHECK, BST_UNCHECKED, 0);
        }
    }
    SendMessage(hwnd, BM_SETCHECK, BST_CHECKED, 0);
}

// The mark changes before BN_CLICKED goes out, so a parent that asks for it in its handler gets
// the new one. Types that are not automatic only notify, and the parent sets their mark.
void Click(HWND hwnd, detail::ButtonData& data) {
    switch (TypeOf(hwnd)) {
        case BS_AUTOCHECKBOX:
            SetCheck(hwnd, data, data.check ? BST_UNCHECKED : BST_CHECKED);
            break;
        case BS_AUTO3STATE:
            // Steps 0, 1, 2 and back to 0: unchecked, checked, indeterminate.
            SetCheck(hwnd, data, (data.check + 1) % 3);
            break;
        case BS_AUTORADIOBUTTON:
            CheckInGroup(hwnd);
            break;
        default:
            break;
    }
    Notify(hwnd, BN_CLICKED);
}

void SetPushed(HWND hwnd, detail::ButtonData& data, bool pushed) {
    if (data.pushed != pushed) {
        data.pushed = pushed;
        Redraw(hwnd);
    }
}

// The coordinates are signed, since with the mouse captured they turn negative left of or above
// the button. Right and bottom are outside: in a button 80 wide, x = 79 is a hit and x = 80 is
// not.
bool Inside(HWND hwnd, LPARAM lParam) {
    RECT client;
    GetClientRect(hwnd, &client);
    const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    return at.x >= client.left && at.x < client.right && at.y >= client.top && at.y < client.bottom;
}

// The type BM_SETSTYLE gives: an owner-drawn button stays owner-drawn when the dialog's default button moves to it
// or away from it (push-button types), so that its parent keeps drawing it.
DWORD StyleType(HWND hwnd, WPARAM style) {
    const DWORD type = static_cast<DWORD>(style) & BS_TYPEMASK;
    return TypeOf(hwnd) == BS_OWNERDRAW && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) ? BS_OWNERDRAW : type;
}

LRESULT DialogCode(HWND hwnd) {
    const DWORD type = TypeOf(hwnd);
    // Radio buttons must be tested before IsCheckable, which is true for them as well.
    if (IsRadio(type)) {
        return DLGC_BUTTON | DLGC_RADIOBUTTON;
    }
    if (type == BS_GROUPBOX) {
        return DLGC_STATIC;
    }
    if (IsCheckable(type)) {
        return DLGC_BUTTON;
    }
    return DLGC_BUTTON | (type == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

LRESULT MouseAndKeys(HWND hwnd, detail::ButtonData& data, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDOWN:
        // The class has CS_DBLCLKS, so the second of two quick presses comes as a double click.
        // Taken as a press, it makes each quick click count.
        case WM_LBUTTONDBLCLK:
            SetFocus(hwnd);
            // With the capture, moves and the release reach the button even when the mouse has
            // left it.
            SetCapture(hwnd);
            data.tracking = true;
            SetPushed(hwnd, data, true);
            return 0;
        case WM_MOUSEMOVE:
            if (data.tracking) {
                SetPushed(hwnd, data, Inside(hwnd, lParam));
            }
            return 0;
        case WM_LBUTTONUP: {
            // Decided before the capture is released, because the WM_CAPTURECHANGED that follows
            // clears `tracking`. Click comes last, so the parent's handler runs with the button up
            // and the mouse free.
            const bool click = data.tracking && Inside(hwnd, lParam);
            data.tracking = false;
            SetPushed(hwnd, data, false);
            ReleaseCapture();
            if (click) {
                Click(hwnd, data);
            }
            return 0;
        }
        // If the capture goes elsewhere during a press, the press is dropped without a click.
        case WM_CAPTURECHANGED:
            data.tracking = false;
            SetPushed(hwnd, data, false);
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_SPACE) {
                SetPushed(hwnd, data, true);
            }
            return 0;
        case WM_KEYUP:
            // Space clicks only if the button is still pushed: losing the focus in between lifts
            // it and so cancels the click.
            if (wParam == VK_SPACE && data.pushed) {
                SetPushed(hwnd, data, false);
                Click(hwnd, data);
            }
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    detail::ButtonData* data = detail::ControlState<detail::ButtonData>(hwnd, message);
    if (!data) {
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    if (const auto handled = detail::HandleTextAndFont(hwnd, data->font, message, wParam, lParam)) {
        return *handled;
    }
    switch (message) {
        case WM_GETDLGCODE:
            return DialogCode(hwnd);
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            data->focused = message == WM_SETFOCUS;
            if (!data->focused) {
                SetPushed(hwnd, *data, false);
            }
            Redraw(hwnd);
            if (StyleOf(hwnd) & BS_NOTIFY) {
                Notify(hwnd, data->focused ? BN_SETFOCUS : BN_KILLFOCUS);
            }
            return 0;
        case BM_GETCHECK:
            return data->check;
        case BM_SETCHECK:
            SetCheck(hwnd, *data, static_cast<UINT>(wParam));
            return 0;
        case BM_GETSTATE:
            return data->check | (data->pushed ? BST_PUSHED : 0) | (data->focused ? BST_FOCUS : 0);
        case BM_SETSTATE:
            SetPushed(hwnd, *data, wParam != 0);
            return 0;
        case BM_SETSTYLE:
            // Only the type bits are replaced; WS_TABSTOP, BS_NOTIFY and the other flags stay.
            SetWindowLongPtr(hwnd, GWL_STYLE, (StyleOf(hwnd) & ~BS_TYPEMASK) | StyleType(hwnd, wParam));
            if (lParam) {
                Redraw(hwnd);
            }
            return 0;
        case BM_CLICK:
            Click(hwnd, *data);
            return 0;
        case WM_ERASEBKGND:
            // Reports the background as erased, so that nothing is wiped between two paintings and
            // the button does not flicker.
            return 1;
        case WM_PAINT:
            detail::PaintControl(hwnd, [&](HDC dc) { detail::PaintButton(hwnd, dc, *data); });
            return 0;
        default:
            return MouseAndKeys(hwnd, *data, message, wParam, lParam);
    }
}

}  // namespace

bool CheckDlgButton(HWND dialog, int id, UINT check) {
    const HWND button = GetDlgItem(dialog, id);
    // True says only that the control exists, whatever it did with the message.
    return button && (SendMessage(button, BM_SETCHECK, check, 0), true);
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    const HWND button = GetDlgItem(dialog, id);
    // A missing control gives 0, the same as an unchecked one.
    return button ? static_cast<UINT>(SendMessage(button, BM_GETCHECK, 0, 0)) : 0;
}

// Identifiers without a control are skipped. With 101 to 103 and `check` 102, 101 and 103 are
// cleared and 102 is checked; a `check` outside the range clears them all.
bool CheckRadioButton(HWND dialog, int first, int last, int check) {
    for (int id = first; id <= last; ++id) {
        if (const HWND button = GetDlgItem(dialog, id)) {
            SendMessage(button, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
        }
    }
    return true;
}

namespace detail {

void RegisterButtonClass() {
    RegisterControlClass(WC_BUTTON, ButtonProc, CS_DBLCLKS);
}

}  // namespace detail

}  // namespace plat
