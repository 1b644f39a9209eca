/*
 * Turns the list view's window messages into selection changes, push-to-talk holds and calls on
 * the host's callbacks, with WindowProc as the hub. A press passes through stages kept in
 * m_pressed, m_holdPending and m_holding: the button message posts kStartHold, that starts the
 * hold timer, and the timer starts the hold. StopHold takes back a pending or an active hold.
 * While a drag runs, mouse moves, the release, Esc and a lost capture go to the drag's methods
 * instead. Messages that are not consumed go on to the base list view.
 */
#include "ui/contacts/lists/CSimpleContactList.h"

#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/wrappers/CListViewCtrl.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/WindowPos.h"
#include "ui/contacts/lists/CDragWnd.h"
#include "ui/kit/lists/CContactsCb.h"

using namespace plat;

namespace {

// The set-1 scan codes of the arrow keys the wheel stands for.
constexpr LPARAM kUpScanCode = 0x48;
constexpr LPARAM kDownScanCode = 0x50;
// Bits 30 and 31 of a key message's lParam, which are both set in a WM_KEYUP.
constexpr LPARAM kPreviousStateAndTransition = LPARAM(0xC0000000u);

POINT PointOf(LPARAM lParam) {
    return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

}  // namespace

CSimpleContactList::CSimpleContactList(CClient* client, std::string section)
    : CHostedListView(client, std::move(section)) {}

// Defined here, where CDragWnd is a complete type, because the unique_ptr to it must be able to
// delete it.
CSimpleContactList::~CSimpleContactList() = default;

int CSimpleContactList::RowAt(POINT client) const {
    LVHITTESTINFO hit;
    hit.pt = client;
    return CListViewCtrl(GetHwnd()).HitTest(&hit);
}

int CSimpleContactList::FocusedRow() const {
    return CListViewCtrl(GetHwnd()).GetNextItem(-1, LVNI_FOCUSED);
}

// UpdateWindow paints the row at once, so the new selection shows before the caller goes on.
void CSimpleContactList::SelectAndFocus(int row) {
    const CListViewCtrl list(GetHwnd());
    list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list.RedrawItems(row, row);
    UpdateWindow(GetHwnd());
}

// Does nothing unless OnCaptureChanged has marked the capture as lost; killing the timer lets the
// hold live past its 200 ms.
void CSimpleContactList::Recapture() {
    if (m_captureLost) {
        KillTimer(GetHwnd(), kCaptureLossTimer);
        m_captureLost = false;
        SetCapture(GetHwnd());
    }
}

bool CSimpleContactList::StopHold() {
    if (m_holdPending) {
        KillTimer(GetHwnd(), kHoldTimer);
        m_holdPending = false;
        m_pressed = -1;
    }
    if (m_captureLost) {
        KillTimer(GetHwnd(), kCaptureLossTimer);
        m_captureLost = false;
    }
    if (!m_holding) {
        return false;
    }
    // Cleared before the callback, so that a call coming back here from OnHoldEnd finds no hold
    // and does not report the end twice.
    m_holding = false;
    if (m_callbacks) {
        m_callbacks->OnHoldEnd();
    }
    return true;
}

bool CSimpleContactList::OnButtonUp() {
    // ReleaseCapture sends WM_CAPTURECHANGED during the call. A pending press therefore ends
    // inside it, while an active hold only gets the capture-loss timer, which StopHold below kills
    // as it ends the hold and answers true.
    if (GetCapture() == GetHwnd()) {
        ReleaseCapture();
    }
    return StopHold();
}

// A press on a row becomes the pressed row, which a hold may later talk to; a press where no row is (below the
// last one) presses nothing, so that it can neither select every row nor start a hold.
LRESULT CSimpleContactList::OnButtonDown(UINT message, WPARAM wParam, LPARAM lParam) {
    // The host is asked first; a click it takes neither selects a row nor starts a hold.
    if (m_callbacks && m_callbacks->OnRowClick(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))) {
        return 0;
    }
    m_pressed = RowAt(PointOf(lParam));
    if (m_pressed < 0) {
        return CHostedListView::WindowProc(message, wParam, lParam);
    }
    SetCapture(GetHwnd());
    // Posted rather than called, so that the hold timer starts only when the message queue is next
    // served.
    PostMessage(GetHwnd(), kStartHold, wParam, lParam);
    const LRESULT result = CHostedListView::WindowProc(message, wParam, lParam);
    // m_pressed is tested again because messages handled during the base call can reset it through
    // StopHold.
    if (m_pressed >= 0 && !(CListViewCtrl(GetHwnd()).GetItemState(m_pressed, LVIS_SELECTED) & LVIS_SELECTED)) {
        SelectAndFocus(m_pressed);
    }
    return result;
}

LRESULT CSimpleContactList::OnDoubleClick(UINT message, WPARAM wParam, LPARAM lParam) {
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    // OnRowDoubleClick is asked only when OnRowClick declines, so the second of two quick clicks
    // on a row's zone still counts as a click.
    if (m_callbacks && (m_callbacks->OnRowClick(x, y) || m_callbacks->OnRowDoubleClick(x, y))) {
        return 0;
    }
    return CHostedListView::WindowProc(message, wParam, lParam);
}

void CSimpleContactList::OnTimer(UINT_PTR id) {
    // The capture stayed away for the whole of kCaptureLossMs, so the hold ends; StopHold also
    // kills this timer.
    if (id == kCaptureLossTimer) {
        StopHold();
        return;
    }
    // A window timer repeats until it is killed, and a hold must start only once for each press.
    KillTimer(GetHwnd(), kHoldTimer);
    m_holdPending = false;
    if (m_pressed < 0) {
        return;
    }
    // The state and the selection come before the callback, so that OnHoldStart finds IsHolding
    // true and the pressed row selected.
    m_holding = true;
    SelectAndFocus(m_pressed);
    if (m_callbacks) {
        m_callbacks->OnHoldStart();
    }
}

// Another window took the capture: a pending press ends at once, a hold only when the capture stays away.
void CSimpleContactList::OnCaptureChanged(HWND taker) {
    if (taker == GetHwnd()) {
        return;
    }
    if (!m_holding) {
        // Further changes while the capture is already lost do not restart the timer, so the time
        // counts from the first loss.
        StopHold();
    } else if (!m_captureLost) {
        m_captureLost = true;
        SetTimer(GetHwnd(), kCaptureLossTimer, kCaptureLossMs, nullptr);
    }
}

void CSimpleContactList::OnMouseMove(LPARAM lParam) {
    // A tracking request is used up by the WM_MOUSELEAVE it brings, so it is made again on the
    // first move after each leave. If the request fails, m_tracking stays false and the next move
    // tries again.
    if (!m_tracking) {
        TRACKMOUSEEVENT track;
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = GetHwnd();
        m_tracking = TrackMouseEvent(&track);
    }
    if (m_callbacks) {
        m_callbacks->OnMouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    }
}

void CSimpleContactList::OnMouseLeave() {
    m_tracking = false;
    // WM_MOUSELEAVE carries no position, so the cursor's own is used. The host thus gets points
    // outside the client area, possibly negative ones.
    POINT cursor = GetCursorPos();
    ScreenToClient(GetHwnd(), &cursor);
    if (m_callbacks) {
        m_callbacks->OnMouseMove(cursor.x, cursor.y);
    }
}

// Each wheel message is one arrow key, so that the wheel moves the selection rather than scrolling the rows.
void CSimpleContactList::OnWheel(WPARAM wParam) {
    // HIWORD is unsigned; the cast to short brings back the sign of a turn towards the user.
    const int delta = static_cast<short>(HIWORD(static_cast<std::uintptr_t>(wParam)));
    // Only the sign of the result is used: 30 and 240 give 1 and 2, both up, while -120 gives -1
    // and -30 gives 0, both down.
    const int notches = delta > 0 ? (delta + WHEEL_DELTA - 1) / WHEEL_DELTA : -(-delta / WHEEL_DELTA);
    const bool down = notches <= 0;
    // The low word is the repeat count 1 and the scan code starts at bit 16: down gives
    // 0x00500001, and its release 0xC0500001.
    const LPARAM key = 1 | (down ? kDownScanCode : kUpScanCode) << 16;
    PostMessage(GetHwnd(), WM_KEYDOWN, down ? VK_DOWN : VK_UP, key);
    PostMessage(GetHwnd(), WM_KEYUP, down ? VK_DOWN : VK_UP, key | kPreviousStateAndTransition);
}

// True when the key is consumed.
bool CSimpleContactList::OnKeyDown(WPARAM key) {
    // Consumed even without callbacks, so a Shift press does not reach the list view's own key
    // handling.
    if (key == VK_SHIFT || key == VK_LSHIFT || key == VK_RSHIFT) {
        return true;
    }
    if (!m_callbacks) {
        return false;
    }
    const int focused = FocusedRow();
    if (key == VK_RETURN && focused >= 0) {
        m_callbacks->OnActivate(focused);
    } else if (key == VK_RIGHT && focused >= 0) {
        m_callbacks->OnRightKey(focused);
    } else if (key == VK_ESCAPE || key == VK_BACK) {
        m_callbacks->OnBack();
    }
    // The keys reported above are not consumed, so the list view handles them as well.
    return false;
}

void CSimpleContactList::OnSetFocus() {
    const CListViewCtrl list(GetHwnd());
    // A list with neither a focused nor a selected row gets its first row, so that the arrow keys
    // have a place to start from.
    if (list.GetItemCount() > 0 && list.GetNextItem(-1, LVNI_FOCUSED) < 0 && list.GetSelectedIndex() < 0) {
        list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        list.EnsureVisible(0, false);
    }
}

// From the keys (-1) the menu is about the first selected row, from the mouse about the row under the pointer.
bool CSimpleContactList::ShowRowMenu(LPARAM lParam) {
    if (!m_callbacks) {
        return false;
    }
    const bool byMouse = lParam != -1;
    // From the keys this gives (-1, -1), which the host receives with byMouse false and so must
    // not take for a place on the screen.
    POINT point = PointOf(lParam);
    int row = -1;
    if (byMouse) {
        POINT client = point;
        ScreenToClient(GetHwnd(), &client);
        row = RowAt(client);
    } else {
        row = CListViewCtrl(GetHwnd()).GetSelectedIndex();
    }
    // Without a row the message goes on to the base class.
    if (row < 0) {
        return false;
    }
    m_callbacks->ShowContextMenu(row, point.x, point.y, byMouse);
    return true;
}

LRESULT CSimpleContactList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDOWN:
            return OnButtonDown(message, wParam, lParam);
        case kStartHold:
            // A second press adds no timer while one is pending or a hold is active. If SetTimer
            // fails, m_holdPending stays false and no hold starts.
            if (!m_holding && !m_holdPending && m_pressed >= 0) {
                m_holdPending = SetTimer(GetHwnd(), kHoldTimer, kHoldMs, nullptr) != 0;
            }
            return 0;
        case WM_TIMER:
            // Other timer ids go on to the base class.
            if (wParam == kHoldTimer || wParam == kCaptureLossTimer) {
                OnTimer(wParam);
                return 0;
            }
            break;
        case WM_CAPTURECHANGED:
            // EndDrag clears m_drag before it releases the capture, so the change that release
            // brings finds no drag and goes to OnCaptureChanged.
            if (IsDragging() && reinterpret_cast<HWND>(lParam) != GetHwnd()) {
                EndDrag(false, {});
                return 0;
            }
            OnCaptureChanged(reinterpret_cast<HWND>(lParam));
            return 0;
        case WM_LBUTTONUP:
            if (IsDragging()) {
                EndDrag(true, PointOf(lParam));
                return 0;
            }
            // A release that ended a hold is kept from the list view; any other is passed on.
            if (OnButtonUp()) {
                return 0;
            }
            break;
        case WM_LBUTTONDBLCLK:
            return OnDoubleClick(message, wParam, lParam);
        case WM_MOUSEMOVE:
            if (IsDragging()) {
                OnDragMove(PointOf(lParam));
                return 0;
            }
            OnMouseMove(lParam);
            break;
        case WM_MOUSELEAVE:
            OnMouseLeave();
            return 0;
        case WM_MOUSEWHEEL:
            OnWheel(wParam);
            return 0;
        case WM_KEYDOWN:
            if (IsDragging() && wParam == VK_ESCAPE) {
                EndDrag(false, {});
                return 0;
            }
            if (OnKeyDown(wParam)) {
                return 0;
            }
            break;
        case WM_SETFOCUS:
            OnSetFocus();
            break;
        case WM_SETCURSOR:
            SetCursor(LoadCursor(CursorId()));
            return 1;
        case WM_CONTEXTMENU:
            if (ShowRowMenu(lParam)) {
                return 0;
            }
            break;
        case WM_DESTROY:
            // A leave request still open is cancelled before the window goes.
            if (m_tracking) {
                TRACKMOUSEEVENT track;
                track.dwFlags = TME_LEAVE | TME_CANCEL;
                track.hwndTrack = GetHwnd();
                TrackMouseEvent(&track);
                m_tracking = false;
            }
            break;
        default:
            break;
    }
    return CHostedListView::WindowProc(message, wParam, lParam);
}
