/*
 * Answers the messages a window procedure leaves to the system. Small helpers read or change the
 * window's entry under the kernel mutex and release it before they notify the presenter or set the
 * cursor. Cursor, wheel and mouse activation messages go from a child to its parent by a nested
 * SendMessage, so they can climb from window to window until one deals with them. Messages the
 * switch has no case for go to DefaultPainting, and those unknown there as well get 0.
 */
#include <algorithm>
#include <cstring>

#include "platform/kernel/Thread.h"
#include "platform/ui/Activation.h"
#include "platform/ui/DefaultHandling.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/PresenterLink.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/ScrollBarTracking.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowTable.h"

namespace plat {
namespace {

// Null text is stored as empty text. The presenter is told only for a window without a parent, and
// only after the lock is released.
LRESULT SetText(HWND hwnd, const wchar_t* text) {
    bool topLevel = false;
    {
        std::lock_guard lock(detail::KernelMutex());
        auto window = detail::FindWindow(hwnd);
        if (!window) {
            return 0;
        }
        window->text = text ? text : L"";
        topLevel = !window->parent;
    }
    if (topLevel) {
        detail::NotifyWindowsChanged();
    }
    return 1;
}

// Serves both WM_GETTEXT and WM_GETTEXTLENGTH. `capacity` counts the terminating null: "Hello"
// with a capacity of 4 gives "Hel" and the null, and returns 3.
LRESULT GetText(HWND hwnd, WPARAM capacity, wchar_t* buffer, bool lengthOnly) {
    std::lock_guard lock(detail::KernelMutex());
    auto window = detail::FindWindow(hwnd);
    if (!window) {
        return 0;
    }
    // Comes before the buffer check, because a length request passes no buffer and a capacity of
    // 0.
    if (lengthOnly) {
        return static_cast<LRESULT>(window->text.size());
    }
    // A capacity of 0 would wrap around in `capacity - 1` below and lift the limit on the copy.
    if (capacity == 0 || !buffer) {
        return 0;
    }
    const std::size_t copied = std::min<std::size_t>(window->text.size(), capacity - 1);
    std::wmemcpy(buffer, window->text.data(), copied);
    buffer[copied] = L'\0';
    return static_cast<LRESULT>(copied);
}

// Both getting and setting return the icon held before the call, so whoever replaces an icon gets
// the old one back. Any kind other than ICON_BIG uses the second slot.
LRESULT Icon(HWND hwnd, WPARAM kind, LPARAM icon, bool set) {
    LPARAM previous = 0;
    bool shown = false;  // a top-level window's icon, which the display shows
    {
        std::lock_guard lock(detail::KernelMutex());
        auto window = detail::FindWindow(hwnd);
        if (!window) {
            return 0;
        }
        LPARAM& slot = window->icons[kind == ICON_BIG ? 0 : 1];
        previous = slot;
        if (set) {
            slot = icon;
            shown = !window->parent;
        }
    }
    if (shown) {
        detail::NotifyWindowsChanged();
    }
    return previous;
}

// A child lets its parent decide first; then the client area shows the class's cursor.
LRESULT OnSetCursor(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    // The style is tested first because GetParent, as in Win32, can also give the owner of a
    // popup, which has no say here.
    const HWND parent = (GetWindowLongPtr(hwnd, GWL_STYLE) & WS_CHILD) ? GetParent(hwnd) : nullptr;
    if (parent && SendMessage(parent, WM_SETCURSOR, wParam, lParam)) {
        return 1;
    }
    if (LOWORD(lParam) != HTCLIENT) {
        SetCursor(LoadCursor(IDC_ARROW));  // the frame's parts, its scroll bars
        return 1;
    }
    HCURSOR cursor = nullptr;
    {
        std::lock_guard lock(detail::KernelMutex());
        if (auto window = detail::FindWindow(hwnd)) {
            cursor = window->classCursor;
        }
    }
    // Without a class cursor the arrow is set, since a null cursor would mean the display's own
    // shape.
    SetCursor(cursor ? cursor : LoadCursor(IDC_ARROW));
    return 1;
}

// Only stores the flag; turning it back on does not itself ask for a repaint.
void SetRedraw(HWND hwnd, bool redraw) {
    std::lock_guard lock(detail::KernelMutex());
    if (auto window = detail::FindWindow(hwnd)) {
        window->redraw = redraw;
    }
}

}  // namespace

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCREATE:
            // Nonzero lets the creation of the window go on, as in Win32.
            return 1;
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_SETTEXT:
            return SetText(hwnd, reinterpret_cast<const wchar_t*>(lParam));
        case WM_GETTEXT:
            return GetText(hwnd, wParam, reinterpret_cast<wchar_t*>(lParam), false);
        case WM_GETTEXTLENGTH:
            return GetText(hwnd, 0, nullptr, true);
        case WM_SETICON:
        case WM_GETICON:
            return Icon(hwnd, wParam, lParam, message == WM_SETICON);
        case WM_SETREDRAW:
            SetRedraw(hwnd, wParam != 0);
            return 0;
        case WM_WINDOWPOSCHANGING:
            detail::KeepTrackSize(hwnd, *reinterpret_cast<WINDOWPOS*>(lParam));
            return 0;
        case WM_WINDOWPOSCHANGED: {
            const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
            // With both flags set the window neither moved nor changed size, as when only its
            // z-order changes, and no WM_SIZE or WM_MOVE follows. If either flag is missing, both
            // messages are sent.
            if ((pos->flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
                detail::SendMoveAndSize(hwnd);
            }
            return 0;
        }
        case WM_ACTIVATE:
            // A nonzero high word marks a minimised window, which is activated without getting the
            // focus.
            if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0) {
                SetFocus(hwnd);
            }
            return 0;
        case WM_NCLBUTTONDOWN:
        case WM_NCLBUTTONDBLCLK:
            // A double click counts as another press, so quick clicks on a scroll bar each take
            // effect. On other parts of the frame nothing happens.
            if (wParam == HTVSCROLL || wParam == HTHSCROLL) {
                detail::TrackScrollBar(hwnd, wParam == HTVSCROLL ? SB_VERT : SB_HORZ,
                                       POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            }
            return 0;
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL: {
            // A child that does not scroll passes the turn on to its parent.
            const HWND parent = (GetWindowLongPtr(hwnd, GWL_STYLE) & WS_CHILD) ? GetParent(hwnd) : nullptr;
            return parent ? SendMessage(parent, message, wParam, lParam) : 0;
        }
        case WM_SETCURSOR:
            return OnSetCursor(hwnd, wParam, lParam);
        case WM_MOUSEACTIVATE: {
            // A child lets its parent decide first.
            const HWND parent = (GetWindowLongPtr(hwnd, GWL_STYLE) & WS_CHILD) ? GetParent(hwnd) : nullptr;
            const LRESULT parentAnswer = parent ? SendMessage(parent, message, wParam, lParam) : 0;
            // Any nonzero answer from the parent wins, so an ancestor can refuse activation for
            // the windows inside it.
            return parentAnswer ? parentAnswer : MA_ACTIVATE;
        }
        default:
            return detail::DefaultPainting(hwnd, message, wParam, lParam).value_or(0);
    }
}

}  // namespace plat
