/*
 * Handles the messages that OnControlMessage leaves over. The keyboard works on m_focusedLink, an
 * index into m_links, whose entries are in turn indexes into the items; the mouse goes the other
 * way, from a point through ItemAt and LinkOfItem to the link. Both ways of activating end in
 * OnLinkActivated, which posts to the notification window. The close box has its own two flags,
 * for pressed and hot.
 */
#include "platform/gdi/Rectangles.h"
#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/controls/CommonControls.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTree.h"
#include "ui/kit/links/CLinkStatic.h"
#include "ui/kit/links/LinkTargets.h"

// The link control's keyboard and mouse: links walked with Tab and the arrows, activated with Enter, Space or a
// click; the close box pressed and released; mouse messages passed on to the parent.

using namespace plat;

namespace {

// The macros keep the sign, which matters for points left of or above the client area.
POINT PointOf(LPARAM lParam) {
    return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

}  // namespace

LRESULT CLinkStatic::OnInput(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
    switch (message) {
        case WM_GETDLGCODE: {
            const auto* asked = reinterpret_cast<const MSG*>(lParam);
            // Escape is left to the dialog, so it can still close; the other keys, Tab and Enter
            // among them, come to OnKeyDown. The message pointer may be null when the dialog asks
            // in general.
            const bool escape = asked && asked->message == WM_KEYDOWN && asked->wParam == VK_ESCAPE;
            return HasLinks() && !m_notFocusable && !escape ? DLGC_WANTALLKEYS : 0;
        }
        case WM_KEYDOWN:
            OnKeyDown(static_cast<UINT>(wParam));
            return 0;
        case WM_SETFOCUS:
            OnSetFocus(reinterpret_cast<HWND>(wParam));
            return 0;
        case WM_KILLFOCUS:
            Repaint();
            return 0;
        case WM_UPDATEUISTATE:
            if (LOWORD(wParam) == UIS_CLEAR && (HIWORD(wParam) & UISF_HIDEACCEL)) {
                m_showCues = true;
                Repaint();
            }
            handled = false;
            return 0;
        case WM_SETCURSOR: {
            if (LOWORD(static_cast<DWORD>(lParam)) != HTCLIENT) {
                handled = false;
                return 0;
            }
            // WM_SETCURSOR carries no position, so the pointer is asked for and converted to
            // client coordinates. Returning 1 keeps the system from setting another cursor
            // afterwards.
            POINT point = GetCursorPos();
            ScreenToClient(GetHwnd(), &point);
            const int item = ItemAt(point);
            SetCursor(LoadCursor(item >= 0 && m_text.items[std::size_t(item)].IsLink() ? IDC_HAND : IDC_ARROW));
            return 1;
        }
        case WM_LBUTTONDOWN:
            OnLeftDown(PointOf(lParam));
            return 0;
        case WM_LBUTTONUP:
            OnLeftUp(PointOf(lParam));
            PassToParent(message, wParam, lParam);
            return 0;
        case WM_MOUSEMOVE:
            OnMouseMove(PointOf(lParam));
            PassToParent(message, wParam, lParam);
            return 0;
        case WM_MOUSELEAVE:
            // Leaving also drops a press, so coming back and releasing over the box does not
            // close.
            m_closeHot = m_closePressed = false;
            Repaint();
            return 0;
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            PassToParent(message, wParam, lParam);
            return 0;
        default:
            handled = false;
            return 0;
    }
}

void CLinkStatic::OnKeyDown(UINT key) {
    NMKEY notice;
    notice.hdr = {GetHwnd(), static_cast<UINT_PTR>(GetDlgCtrlID(GetHwnd())), NM_KEYDOWN};
    notice.nVKey = key;
    // The parent hears of the key before it acts here; its answer is not used.
    SendMessage(GetParent(GetHwnd()), WM_NOTIFY, notice.hdr.idFrom, reinterpret_cast<LPARAM>(&notice));
    switch (key) {
        case VK_RETURN:
        case VK_SPACE:
            ActivateFocused();
            break;
        case VK_TAB:
            // A negative key state means that Shift is down.
            MoveFocus(GetKeyState(VK_SHIFT) < 0);
            break;
        case VK_LEFT:
        case VK_UP:
            MoveFocus(true);
            break;
        case VK_RIGHT:
        case VK_DOWN:
            MoveFocus(false);
            break;
        default:
            break;
    }
}

// To the next or previous link; past the first or last, on to the neighbouring tab stop.
void CLinkStatic::MoveFocus(bool backwards) {
    // Without links this is −1, so neither direction finds a link and the focus moves on. With
    // three links, going forward from index 2 leaves the control as well.
    const int last = static_cast<int>(m_links.size()) - 1;
    if (backwards ? m_focusedLink > 0 : m_focusedLink < last) {
        m_focusedLink += backwards ? -1 : 1;
        Repaint();
        return;
    }
    const HWND next = GetNextDlgTabItem(GetParent(GetHwnd()), GetHwnd(), backwards);
    // The search can come back to this same window when there is no other tab stop.
    if (next && next != GetHwnd()) {
        SetFocus(next);
    }
}

void CLinkStatic::OnSetFocus(HWND previous) {
    const HWND parent = GetParent(GetHwnd());
    // A control that cannot use the focus hands it to the next tab stop.
    if (m_notFocusable || !HasLinks()) {
        const HWND next = GetNextDlgTabItem(parent, GetHwnd(), false);
        if (next && next != GetHwnd()) {
            SetFocus(next);
        }
        return;
    }
    // Focus coming from the following tab stop means the user walks backwards, so the last link is
    // chosen first; in other cases it is the first link.
    const bool backwards = previous && previous == GetNextDlgTabItem(parent, GetHwnd(), false);
    m_focusedLink = backwards ? static_cast<int>(m_links.size()) - 1 : 0;
    Repaint();
}

void CLinkStatic::ActivateFocused() {
    if (HasLinks()) {
        const auto& item = m_text.items[m_links[static_cast<std::size_t>(m_focusedLink)]];
        OnLinkActivated(item.target, item.marked);
    }
}

// The message is read later, when the item and its text may already be replaced, so it carries the
// pointer from KeepLinkTarget rather than one into the item.
void CLinkStatic::OnLinkActivated(const std::wstring& target, bool) {
    PostMessage(NotifyTarget(), UM_LINK_ACTIVATED, reinterpret_cast<WPARAM>(kit::KeepLinkTarget(target)),
                reinterpret_cast<LPARAM>(GetHwnd()));
}

// Rectangles exclude their right and bottom edges, so a point on the border of two neighbours
// belongs to the second.
int CLinkStatic::ItemAt(POINT point) const {
    for (std::size_t i = 0; i < m_text.items.size(); ++i) {
        if (m_text.items[i].IsVisible() && PtInRect(&m_text.items[i].rect, point)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Compares link numbers, not item indexes, since a click may hit any word of a link.
int CLinkStatic::LinkOfItem(std::size_t item) const {
    for (std::size_t n = 0; n < m_links.size(); ++n) {
        if (m_text.items[m_links[n]].link == m_text.items[item].link) {
            return static_cast<int>(n);
        }
    }
    return 0;
}

void CLinkStatic::OnLeftDown(POINT point) {
    const int item = ItemAt(point);
    if (item >= 0 && m_text.items[std::size_t(item)].IsLink()) {
        if (!m_notFocusable) {
            // SetFocus runs OnSetFocus before it returns, and that picks the first or last link;
            // the clicked link must therefore be set after it.
            SetFocus(GetHwnd());
        }
        const int link = LinkOfItem(std::size_t(item));
        if (link != m_focusedLink) {
            m_focusedLink = link;
            Repaint();
        }
        const auto& clicked = m_text.items[std::size_t(item)];
        OnLinkActivated(clicked.target, clicked.marked);
        return;
    }
    // A press elsewhere gives false and so also clears a press left over from before.
    const bool pressed = m_closeSize > 0 && PtInRect(&m_closeRect, point);
    if (pressed != m_closePressed) {
        m_closePressed = pressed;
        Repaint();
    }
    PassToParent(WM_LBUTTONDOWN, 0, MAKELPARAM(point.x, point.y));
}

void CLinkStatic::OnLeftUp(POINT point) {
    // Closing needs both press and release inside the box; a release outside only clears the
    // press.
    if (m_closePressed && PtInRect(&m_closeRect, point)) {
        PostMessage(NotifyTarget(), UM_LINK_CLOSE, 0, reinterpret_cast<LPARAM>(GetHwnd()));
    }
    if (m_closePressed) {
        m_closePressed = false;
        Repaint();
    }
}

void CLinkStatic::OnMouseMove(POINT point) {
    const bool hot = m_closeSize > 0 && PtInRect(&m_closeRect, point);
    // Acts only when the pointer enters or leaves the box. Entering asks for WM_MOUSELEAVE,
    // because no move arrives once the pointer is outside the window; leaving the box cancels the
    // request.
    if (hot == m_closeHot) {
        return;
    }
    m_closeHot = hot;
    TRACKMOUSEEVENT track;
    track.dwFlags = hot ? TME_LEAVE : TME_LEAVE | TME_CANCEL;
    track.hwndTrack = GetHwnd();
    TrackMouseEvent(&track);
    Repaint();
}

// Mouse positions count from the receiver's client area, so they are converted: with the control
// at 30, 40 in the parent, the point 5, 6 becomes 35, 46.
void CLinkStatic::PassToParent(UINT message, WPARAM wParam, LPARAM lParam) {
    POINT point = PointOf(lParam);
    const HWND parent = GetParent(GetHwnd());
    MapWindowPoints(GetHwnd(), parent, &point, 1);
    PostMessage(parent, message, wParam, MAKELPARAM(point.x, point.y));
}
