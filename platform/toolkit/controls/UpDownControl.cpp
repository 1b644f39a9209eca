/*
 * Implements the up-down control: two arrow buttons that step a position, if wanted on behalf of a
 * neighbouring buddy window. Mouse presses come through OnPress, and arrow keys typed in the buddy
 * through BuddyProc; both meet in Press, which asks the parent, moves the position and reports it.
 * SetBuddy ties the buddy to the control and lets go of the one before, and WM_DESTROY undoes the
 * tie. Ranges and positions set by message are clamped without telling the parent.
 */
#include "platform/toolkit/controls/UpDownControl.h"

#include <algorithm>
#include <utility>

#include "platform/gdi/Colour.h"
#include "platform/gdi/FrameControl.h"
#include "platform/gdi/Shapes.h"
#include "platform/toolkit/controls/ControlColours.h"
#include "platform/toolkit/controls/ControlPainting.h"
#include "platform/toolkit/controls/ControlWindow.h"
#include "platform/toolkit/controls/Subclass.h"
#include "platform/toolkit/controls/UpDown.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTree.h"

namespace plat::detail {
namespace {

// Changes of the range or the position go through Clamp, so `pos` lies between the two limits,
// whichever is the larger. `pressed` lasts from a press until the release or the loss of the
// capture.
struct UpDownData {
    // "Up" moves towards `max`, which may lie below `min` (as in the default range 100 to 0).
    int min = 100;
    int max = 0;
    int pos = 0;
    HWND buddy = nullptr;
    bool pressed = false;
};

// BuddyProc runs for the buddy's window and is not handed the state as Handle is, so it reads the
// pointer from the up-down's window slot 0.
UpDownData* DataOf(HWND hwnd) {
    return reinterpret_cast<UpDownData*>(GetWindowLongPtr(hwnd, 0));
}

// The position shares wParam with the code, so the parent gets its low 16 bits; UDM_GETPOS32 gives
// the whole value.
void ScrollNotice(HWND hwnd, WORD code, int pos) {
    const UINT message = (StyleOf(hwnd) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
    SendMessage(GetParent(hwnd), message, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(hwnd));
}

int Clamp(const UpDownData& data, int pos) {
    // std::clamp needs its bounds in order, and the range may run backwards, so they are sorted
    // first: 120 in the range 100 to 0 becomes 100.
    return std::clamp(pos, std::min(data.min, data.max), std::max(data.min, data.max));
}

// One step up or down: the parent hears of it first and may refuse it, even at the end of the range.
void Press(HWND hwnd, UpDownData& data, bool up) {
    // In the default range of 100 to 0, "up" is -1: from 40 it leads to 39.
    const int towardsMax = data.max >= data.min ? 1 : -1;
    NMUPDOWN notice;
    notice.iPos = data.pos;
    notice.iDelta = up ? towardsMax : -towardsMax;
    if (NotifyParent(hwnd, notice.hdr, UDN_DELTAPOS)) {
        return;
    }
    const int low = std::min(data.min, data.max);
    const int high = std::max(data.min, data.max);
    // The step is read from the notice after the parent has seen it, so a different iDelta written
    // there takes effect.
    int pos = data.pos + notice.iDelta;
    if ((StyleOf(hwnd) & UDS_WRAP) && (pos < low || pos > high)) {
        // Past one end the position goes on at the other: in 0 to 10 with UDS_WRAP, up from 10
        // gives 11 and so 0. Without the style Clamp holds it at 10, and the parent still gets the
        // scroll message.
        pos = pos < low ? high : low;
    }
    data.pos = Clamp(data, pos);
    InvalidateRect(hwnd, nullptr, true);
    ScrollNotice(hwnd, SB_THUMBPOSITION, data.pos);
}

// The buddy's arrow keys work the up-down.
LRESULT BuddyProc(HWND buddy, UINT message, WPARAM wParam, LPARAM lParam) {
    // The up-down's handle was attached to the buddy as the subclass value in SetBuddy.
    const auto upDown = reinterpret_cast<HWND>(SubclassValue(buddy, BuddyProc));
    UpDownData* data = upDown ? DataOf(upDown) : nullptr;
    const bool arrow = wParam == VK_UP || wParam == VK_DOWN;
    if (data && arrow && message == WM_KEYDOWN) {
        Press(upDown, *data, wParam == VK_UP);
        // The key stops here, so the buddy's own procedure does not act on it as well.
        return 0;
    }
    if (data && arrow && message == WM_KEYUP) {
        ScrollNotice(upDown, SB_ENDSCROLL, data->pos);
        return 0;
    }
    return CallSubclassed(BuddyProc, buddy, message, wParam, lParam);
}

// An aligned up-down sits at the buddy's side, as high as it, and the buddy gives up the room.
void Align(HWND hwnd, HWND buddy) {
    const DWORD style = StyleOf(hwnd);
    if (!(style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) || !buddy) {
        return;
    }
    RECT rect;
    GetWindowRect(buddy, &rect);
    // GetWindowRect answers in screen coordinates but MoveWindow takes the parent's, so the
    // rectangle is converted as two points.
    MapWindowPoints(nullptr, GetParent(buddy), reinterpret_cast<POINT*>(&rect), 2);
    const LONG width = GetSystemMetrics(SM_CXVSCROLL);
    const LONG height = rect.bottom - rect.top;
    // A buddy from 10 to 110 and a scroll bar width of 17 leave the buddy 83, and a right-aligned
    // up-down gets 93 to 110. A buddy narrower than that shrinks to 0 rather than below.
    const LONG buddyWidth = std::max<LONG>(0, rect.right - rect.left - width);
    if (style & UDS_ALIGNRIGHT) {
        MoveWindow(buddy, rect.left, rect.top, buddyWidth, height, true);
        MoveWindow(hwnd, rect.left + buddyWidth, rect.top, width, height, true);
    } else {
        MoveWindow(buddy, rect.left + width, rect.top, buddyWidth, height, true);
        MoveWindow(hwnd, rect.left, rect.top, width, height, true);
    }
}

HWND SetBuddy(HWND hwnd, UpDownData& data, HWND buddy) {
    const HWND previous = std::exchange(data.buddy, buddy);
    if (previous) {
        // Must come before the new subclassing: if the same window is set again, the other order
        // would remove the fresh tie.
        Unsubclass(previous, BuddyProc);
    }
    if (buddy && (StyleOf(hwnd) & UDS_ARROWKEYS)) {
        Subclass(buddy, BuddyProc, reinterpret_cast<LONG_PTR>(hwnd));
    }
    Align(hwnd, buddy);
    return previous;
}

// A press on the upper (right) half steps up, on the other half down.
void OnPress(HWND hwnd, UpDownData& data, LPARAM lParam) {
    RECT client;
    GetClientRect(hwnd, &client);
    const bool up = (StyleOf(hwnd) & UDS_HORZ) ? GET_X_LPARAM(lParam) >= client.right / 2
                                               : GET_Y_LPARAM(lParam) < client.bottom / 2;
    data.pressed = true;
    // Makes the release arrive here even outside the window, so that SB_ENDSCROLL can follow.
    SetCapture(hwnd);
    Press(hwnd, data, up);
}

// Two arrow buttons, up (right) over or beside down (left).
void Paint(HWND hwnd, const UpDownData&, HDC dc) {
    RECT client;
    GetClientRect(hwnd, &client);
    const bool across = (StyleOf(hwnd) & UDS_HORZ) != 0;
    RECT up = client;
    RECT down = client;
    if (across) {
        // The halves meet at the midpoint that OnPress tests, so the button drawn under the
        // pointer is the one that acts.
        up.left = down.right = client.right / 2;
    } else {
        up.bottom = down.top = client.bottom / 2;
    }
    DrawFrameControl(dc, &up, DFC_SCROLL, across ? DFCS_SCROLLRIGHT : DFCS_SCROLLUP);
    DrawFrameControl(dc, &down, DFC_SCROLL, across ? DFCS_SCROLLLEFT : DFCS_SCROLLDOWN);
}

// The position is always available, so the optional error flag is set to 0.
LRESULT GetPos32(const UpDownData& data, WPARAM error) {
    if (auto* failed = reinterpret_cast<int*>(error)) {
        *failed = 0;
    }
    return data.pos;
}

LRESULT Handle(HWND hwnd, UpDownData& data, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto packed = static_cast<std::uintptr_t>(lParam);
    switch (message) {
        case WM_CREATE:
            if (StyleOf(hwnd) & UDS_AUTOBUDDY) {
                // The window just before this one in z-order, which in a dialog is the preceding
                // template item. Null, when there is none, leaves the control without a buddy.
                SetBuddy(hwnd, data, GetWindow(hwnd, GW_HWNDPREV));
            }
            return 0;
        case WM_DESTROY:
            if (data.buddy) {
                // The buddy may outlive the up-down, and BuddyProc would then go on using the
                // handle of a destroyed window.
                Unsubclass(data.buddy, BuddyProc);
            }
            return 0;
        case UDM_SETRANGE:
            // The maximum comes in the low word and the minimum in the high word, both signed.
            // UDM_SETRANGE32 takes them the other way round, with the minimum in wParam.
            data.max = static_cast<std::int16_t>(LOWORD(packed));
            data.min = static_cast<std::int16_t>(HIWORD(packed));
            data.pos = Clamp(data, data.pos);
            return 0;
        case UDM_GETRANGE:
            return MAKELPARAM(data.max, data.min);
        case UDM_SETRANGE32:
            data.min = static_cast<int>(wParam);
            data.max = static_cast<int>(lParam);
            data.pos = Clamp(data, data.pos);
            return 0;
        case UDM_GETRANGE32:
            if (auto* low = reinterpret_cast<int*>(wParam)) {
                *low = data.min;
            }
            if (auto* high = reinterpret_cast<int*>(lParam)) {
                *high = data.max;
            }
            return 0;
        case UDM_SETPOS:
        case UDM_SETPOS32: {
            const int pos =
                message == UDM_SETPOS ? static_cast<std::int16_t>(LOWORD(packed)) : static_cast<int>(lParam);
            // Answers with the previous position. No redraw is needed, since the picture does not
            // depend on it.
            return std::exchange(data.pos, Clamp(data, pos));
        }
        case UDM_GETPOS:
            // The high word 0 reports success. The low word holds 16 bits, so -5 arrives as 0xFFFB
            // and the caller must read it as signed.
            return MAKELPARAM(data.pos, 0);
        case UDM_GETPOS32:
            return GetPos32(data, wParam);
        case UDM_SETBUDDY:
            return reinterpret_cast<LRESULT>(SetBuddy(hwnd, data, reinterpret_cast<HWND>(wParam)));
        case UDM_GETBUDDY:
            return reinterpret_cast<LRESULT>(data.buddy);
        case WM_LBUTTONDOWN:
            OnPress(hwnd, data, lParam);
            return 0;
        case WM_LBUTTONUP:
            // A release whose press did not start here, or whose capture was lost, sends no
            // SB_ENDSCROLL.
            if (data.pressed) {
                data.pressed = false;
                ReleaseCapture();
                ScrollNotice(hwnd, SB_ENDSCROLL, data.pos);
            }
            return 0;
        case WM_CAPTURECHANGED:
            data.pressed = false;
            return 0;
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace

bool RegisterUpDownClass() {
    return RegisterControlClass(UPDOWN_CLASS, ControlProc<UpDownData, Handle, Paint>);
}

}  // namespace plat::detail
