/*
 * Adapts a list view to a host object by sorting its window messages. Painting goes through
 * m_buffer to avoid flicker, size and header messages go to m_fitter, and double clicks, context
 * menus and scroll timers are reported to the host. The host is held weakly and locked for each
 * report, so the list works on without one. A case that breaks out of the switch still reaches the
 * list view's own procedure, while one that returns keeps the message from it.
 */
#include "ui/kit/controls/CHostedListView.h"

#include <algorithm>
#include <iterator>

#include "platform/gdi/Blit.h"
#include "platform/toolkit/controls/ListView.h"
#include "platform/ui/Activation.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Painting.h"
#include "platform/ui/WindowPos.h"
#include "ui/kit/accessibility/CLVAccessibility.h"

using namespace plat;

namespace {

// The list view's own timers whose ticks the host hears of; 5 is the one of scroll tracking.
constexpr WPARAM kScrollTimers[] = {4, 5, 8};
constexpr WPARAM kTrackingTimer = 5;

// The coordinates are read as signed, since they can be negative, for instance on a monitor left
// of the primary one.
POINT PointOf(LPARAM lParam) {
    return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

// Returns the item's index, or -1 when the point is on none; `hit` receives the details.
int HitItem(HWND list, POINT point, LVHITTESTINFO& hit) {
    hit.pt = point;
    return static_cast<int>(SendMessage(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
}

// Changes just the bits in `mask`; an item of -1 applies the change to the whole list.
void SetItemState(HWND list, int item, UINT state, UINT mask) {
    LVITEM change;
    change.state = state;
    change.stateMask = mask;
    SendMessage(list, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&change));
}

}  // namespace

CHostedListView::CHostedListView(CClient* client, std::string section)
    : CAccessibleWidget(std::move(section)), m_client(client), m_buffer(true) {}

IAccessible* CHostedListView::CreateAccessible() {
    return CLVAccessibility::Create(m_host, GetHwnd());
}

void CHostedListView::FitColumns(bool firstPass, int width, int height, int itemCount) {
    FitListColumn(m_fitter, GetHwnd(), firstPass, width, height, itemCount, m_rowHeight);
}

LRESULT CHostedListView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DESTROY:
            ReleaseAccessible();
            break;
        case WM_SIZE:
            m_buffer.GrowTo(LOWORD(static_cast<std::uintptr_t>(lParam)), HIWORD(static_cast<std::uintptr_t>(lParam)));
            break;
        case WM_PAINT:
            // A DC in wParam means that the caller wants the drawing there, so the list paints
            // straight into it. Without a buffer bitmap the list also paints by itself.
            if (wParam == 0 && m_buffer.GetBitmap()) {
                Paint();
                return 0;
            }
            break;
        case WM_ERASEBKGND:
            // Claims the erase as done; Paint does it in the buffer, where it cannot be seen.
            return 1;
        case WM_GETOBJECT: {
            bool handled = false;
            const LRESULT answer = OnGetObject(wParam, lParam, handled);
            if (handled) {
                return answer;
            }
            break;
        }
        case WM_WINDOWPOSCHANGING: {
            bool handled = false;
            // This message comes before the new size takes effect, so the fitter works from the
            // coming WINDOWPOS and not from the present client area.
            const LRESULT answer = m_fitter.OnWindowPosChanged(GetHwnd(), *reinterpret_cast<const WINDOWPOS*>(lParam),
                                                               m_rowHeight, handled);
            if (handled) {
                return answer;
            }
            break;
        }
        case WM_NOTIFY: {
            bool handled = false;
            // The header control is a child of the list, so its notifications arrive here and not
            // at the list's parent.
            const LRESULT answer = m_fitter.OnHeaderNotify(GetHwnd(), *reinterpret_cast<const NMHDR*>(lParam), handled);
            if (handled) {
                return answer;
            }
            break;
        }
        case WM_CONTEXTMENU:
            if (const auto host = m_host.lock()) {
                // An lParam of -1 means the menu was asked for from the keyboard: the host then
                // gets -1, -1 and false, and has to choose the place itself.
                host->OnContextMenu(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), lParam != -1);
            }
            return 0;
        case WM_TIMER:
            if (const auto host = m_host.lock(); host && std::find(std::begin(kScrollTimers), std::end(kScrollTimers),
                                                                   wParam) != std::end(kScrollTimers)) {
                // The flag is true for timer 5 and false for 4 and 8. The tick goes on to the list
                // afterwards, which needs it for its own scrolling.
                host->OnScrollTracking(wParam == kTrackingTimer);
            }
            break;
        case WM_LBUTTONDBLCLK:
            OnDoubleClick(PointOf(lParam));
            return 0;
        case WM_RBUTTONDOWN:
            OnRightDown(PointOf(lParam));
            break;
        default:
            break;
    }
    return DefaultProc(message, wParam, lParam);
}

// The list erases and paints itself into the buffer, which then goes to the window at once.
void CHostedListView::Paint() {
    PAINTSTRUCT ps;
    // BeginPaint also validates the window; without it WM_PAINT would keep coming, as the list is
    // given the buffer's DC to draw on.
    HDC dc = BeginPaint(GetHwnd(), &ps);
    if (!dc) {
        return;
    }
    RECT client{};
    GetClientRect(GetHwnd(), &client);
    m_buffer.GrowTo(client.right, client.bottom);
    const HDC buffer = m_buffer.GetDC();
    // DefaultProc is called directly because sending WM_ERASEBKGND to the window would end in the
    // case above that does nothing. The erase has to come first, or it would wipe out the painted
    // rows.
    DefaultProc(WM_ERASEBKGND, reinterpret_cast<WPARAM>(buffer), 0);
    DefaultProc(WM_PAINT, reinterpret_cast<WPARAM>(buffer), 0);
    BitBlt(dc, 0, 0, client.right, client.bottom, buffer, 0, 0, SRCCOPY);
    EndPaint(GetHwnd(), &ps);
}

void CHostedListView::OnDoubleClick(POINT point) {
    LVHITTESTINFO hit;
    const int item = HitItem(GetHwnd(), point, hit);
    // LVM_GETITEMRECT reads the wanted part of the item from `left` before it overwrites the
    // rectangle.
    RECT row{LVIR_BOUNDS, 0, 0, 0};
    if (item >= 0) {
        SendMessage(GetHwnd(), LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&row));
        RECT client{};
        GetClientRect(GetHwnd(), &client);
        // Widens the row to the visible width: bounds of -50, 40, 400, 60 in a client area 300
        // wide become 0, 40, 300, 60.
        row.left = client.left;
        row.right = client.right;
    } else {
        // A double click off the rows is reported too, with item -1 and an empty rectangle.
        row = {};
    }
    if (const auto host = m_host.lock()) {
        host->OnItemDoubleClick(item, row, point);
    }
}

// A right click on a row that is not selected selects only it, before the list (and so the host) hears of it.
void CHostedListView::OnRightDown(POINT point) {
    LVHITTESTINFO hit;
    const int item = HitItem(GetHwnd(), point, hit);
    // A row that is already selected is left alone, so a selection of several rows survives the
    // right click. Off the rows nothing is changed here.
    if (item >= 0 &&
        !(SendMessage(GetHwnd(), LVM_GETITEMSTATE, static_cast<WPARAM>(item), LVIS_SELECTED) & LVIS_SELECTED)) {
        // Clears the whole selection first, so that the clicked row ends up as the single selected
        // one.
        SetItemState(GetHwnd(), -1, 0, LVIS_SELECTED);
        SetItemState(GetHwnd(), item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    SetFocus(GetHwnd());
}
