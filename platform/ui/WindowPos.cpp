/*
 * Moves, sizes, stacks, shows, hides, minimises and maximises windows, and maps coordinates
 * between them. SetWindowPos is where the other changers end: ShowWindow, MoveWindow,
 * BringWindowToTop and ShowOwnedWindows build flags for it, and Apply writes the outcome into the
 * window record. Records are read and written under the kernel mutex, but messages are sent with
 * it released, so a handler may change or destroy the window in between, and later steps look it
 * up again by handle. Scroll bar painting, display notification and activation follow once the new
 * state is stored.
 */
#include "platform/ui/WindowPos.h"

#include <algorithm>
#include <vector>

#include "platform/kernel/Thread.h"
#include "platform/ui/Activation.h"
#include "platform/ui/DefaultHandling.h"
#include "platform/ui/InputState.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/PresenterLink.h"
#include "platform/ui/ScrollBarFrame.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/ThreadQueues.h"
#include "platform/ui/WindowTable.h"

namespace plat {
namespace {

RECT Offset(RECT rect, LONG dx, LONG dy) {
    return {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

// Marks the whole client area for painting; the lock is held.
void InvalidateAll(detail::Window& window) {
    const RECT client = detail::ClientRectOnScreen(window);
    if (!window.redraw || client.right <= client.left || client.bottom <= client.top) {
        return;
    }
    // The update rectangle is in client coordinates, so a client area at {100, 50, 500, 350} on
    // the screen is marked as {0, 0, 400, 300}. It replaces any smaller area already waiting.
    window.update = RECT{0, 0, client.right - client.left, client.bottom - client.top};
    window.erase = true;
    // Painting belongs to the owning thread, which may not be the caller, so that thread's queue
    // is flagged and woken. Without a queue the area stays marked.
    if (auto queue = detail::QueueOf(window.threadId)) {
        queue->paintPending = true;
        queue->Wake();
    }
}

// Marks the window and its shown descendants for painting, as a window that appears exposes all of them.
void InvalidateTree(detail::Window& window) {
    InvalidateAll(window);
    for (HWND hwnd : window.children) {
        auto child = detail::FindWindow(hwnd);
        // A hidden child cuts off its whole subtree, since nothing below it is on screen either.
        if (child && (child->style & WS_VISIBLE)) {
            InvalidateTree(*child);
        }
    }
}

// The window and its shown descendants that have scroll bars; the lock is held.
void CollectScrolled(const detail::Window& window, std::vector<HWND>& scrolled) {
    if (window.style & (WS_HSCROLL | WS_VSCROLL)) {
        scrolled.push_back(window.hwnd);
    }
    for (HWND hwnd : window.children) {
        auto child = detail::FindWindow(hwnd);
        if (child && (child->style & WS_VISIBLE)) {
            CollectScrolled(*child, scrolled);
        }
    }
}

// Draws the scroll bars of a window that has just appeared, which were not drawn while it was off screen.
void PaintAppearedScrollBars(HWND hwnd) {
    // Handles are gathered under the lock and painted after it is released, so no window record is
    // held across the drawing.
    std::vector<HWND> scrolled;
    {
        std::lock_guard lock(detail::KernelMutex());
        auto window = detail::FindWindow(hwnd);
        if (window && detail::IsShown(*window)) {
            CollectScrolled(*window, scrolled);
        }
    }
    for (HWND each : scrolled) {
        detail::PaintScrollBars(each);
    }
}

// Applies a position that WM_WINDOWPOSCHANGING may have changed; adds SWP_NOMOVE and SWP_NOSIZE to the flags
// where nothing moved or changed size. Returns whether the window was the active one and is now hidden.
bool Apply(detail::Window& window, WINDOWPOS& pos) {
    const RECT before = window.rect;
    // A move shifts the whole rectangle and so keeps the size: {10, 20, 110, 70} moved to (30, 40)
    // becomes {30, 40, 130, 90}. Sizing comes second because it measures from the new left and
    // top.
    if (!(pos.flags & SWP_NOMOVE)) {
        window.rect = Offset(window.rect, pos.x - window.rect.left, pos.y - window.rect.top);
    }
    if (!(pos.flags & SWP_NOSIZE)) {
        // A negative width or height is taken as zero, so the rectangle never turns inside out.
        window.rect.right = window.rect.left + std::max(pos.cx, 0);
        window.rect.bottom = window.rect.top + std::max(pos.cy, 0);
    }
    // Compares the outcome rather than the request, so a move to the present position counts as no
    // move for the repaint test below and for handlers of WM_WINDOWPOSCHANGED.
    if (window.rect.left == before.left && window.rect.top == before.top) {
        pos.flags |= SWP_NOMOVE;
    }
    if (window.rect.right - window.rect.left == before.right - before.left &&
        window.rect.bottom - window.rect.top == before.bottom - before.top) {
        pos.flags |= SWP_NOSIZE;
    }
    if (!(pos.flags & SWP_NOZORDER)) {
        detail::PlaceInZOrder(window, pos.hwndInsertAfter);
    }
    bool hiddenActive = false;
    if (pos.flags & SWP_SHOWWINDOW) {
        window.style |= WS_VISIBLE;
    } else if (pos.flags & SWP_HIDEWINDOW) {
        window.style &= ~WS_VISIBLE;
        // A hidden window has nothing to paint, so its pending area is dropped; showing it again
        // marks everything.
        window.update.reset();
        // Reports any hidden top-level window; the caller adds the test for being the active one.
        // A child never causes a change of activation.
        hiddenActive = !window.parent;
    }
    // A window under a hidden ancestor is not on screen, so it has nothing to paint until the ancestor appears.
    if (!(pos.flags & SWP_NOREDRAW) && detail::IsShown(window)) {
        if (pos.flags & SWP_SHOWWINDOW) {
            // Descendants were off screen along with this window, so they need painting too,
            // whereas a move or resize marks only the window itself.
            InvalidateTree(window);
        } else if (pos.flags & SWP_FRAMECHANGED ||
                   (pos.flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
            InvalidateAll(window);
        }
    }
    // Written back so that WM_WINDOWPOSCHANGED carries the actual rectangle, even where the caller
    // passed zeros together with SWP_NOMOVE or SWP_NOSIZE.
    pos.x = window.rect.left;
    pos.y = window.rect.top;
    pos.cx = window.rect.right - window.rect.left;
    pos.cy = window.rect.bottom - window.rect.top;
    return hiddenActive;
}

// Shows or hides the windows that `owner` owns along with it.
void ShowOwnedWindows(HWND owner, bool show) {
    std::vector<HWND> owned;
    {
        std::lock_guard lock(detail::KernelMutex());
        for (HWND hwnd : detail::OwnedWindows(owner)) {
            auto window = detail::FindWindow(hwnd);
            // Hiding takes only windows that are visible now and marks them; showing takes only
            // marked ones. A window that the program itself had hidden before its owner was
            // minimised therefore stays hidden when the owner is restored.
            if (show ? window->hiddenWithOwner : (window->style & WS_VISIBLE) != 0) {
                window->hiddenWithOwner = !show;
                owned.push_back(hwnd);
            }
        }
    }
    // Works from the collected handles with the lock released, because both calls run window
    // procedures.
    for (HWND hwnd : owned) {
        SendMessage(hwnd, WM_SHOWWINDOW, show, show ? SW_PARENTOPENING : SW_PARENTCLOSING);
        SetWindowPos(
            hwnd, nullptr, 0, 0, 0, 0,
            (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW) | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// The outcome of a show command that changes state: the new rectangle in the coordinates of
// `Window::rect`, and the style bits to set and clear with it.
struct Placement {
    RECT rect;
    DWORD addStyle = 0;
    DWORD removeStyle = 0;
};

// The rectangle and state a show command leaves, a maximising one at the window's maximised size and place; the
// lock is held. Empty when the size and state stay.
std::optional<Placement> PlacementFor(detail::Window& window, int command, const MINMAXINFO& sizes) {
    const bool iconic = window.style & WS_MINIMIZE;
    const bool zoomed = window.style & WS_MAXIMIZE;
    switch (command) {
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            if (iconic) {
                return std::nullopt;
            }
            // Clears WS_MAXIMIZE as well, so a window carries at most one of the two states after
            // a command. A maximised window that is minimised and then restored thus returns to
            // its normal rectangle, not to the maximised one.
            return Placement{{detail::kMinimizedPosition, detail::kMinimizedPosition,
                              detail::kMinimizedPosition + GetSystemMetrics(SM_CXMINIMIZED),
                              detail::kMinimizedPosition + GetSystemMetrics(SM_CYMINIMIZED)},
                             WS_MINIMIZE,
                             WS_MAXIMIZE};
        case SW_SHOWMAXIMIZED: {
            if (zoomed) {
                return std::nullopt;
            }
            const POINT at = sizes.ptMaxPosition;
            return Placement{
                {at.x, at.y, at.x + sizes.ptMaxSize.x, at.y + sizes.ptMaxSize.y}, WS_MAXIMIZE, WS_MINIMIZE};
        }
        case SW_SHOWNORMAL:
        case SW_RESTORE:
            if (!iconic && !zoomed) {
                return std::nullopt;
            }
            // `normalRect` was saved by ShowWindow when the window last left the normal state,
            // which is why this case needs one of the two state bits to be set.
            return Placement{window.normalRect, 0, WS_MINIMIZE | WS_MAXIMIZE};
        default:
            return std::nullopt;
    }
}

bool Activates(int command) {
    return command == SW_SHOWNORMAL || command == SW_SHOWMINIMIZED || command == SW_SHOWMAXIMIZED ||
           command == SW_SHOW || command == SW_RESTORE;
}

}  // namespace

namespace detail {

// Tells the window its current client size and position, WM_SIZE first. Both are measured under
// one lock, so they match each other, and sent after it is released.
void SendMoveAndSize(HWND hwnd) {
    WPARAM kind = SIZE_RESTORED;
    RECT client;
    POINT origin;
    {
        std::lock_guard lock(KernelMutex());
        auto window = FindWindow(hwnd);
        if (!window) {
            return;
        }
        // Minimised is tested first, so it wins if both bits are set.
        kind = (window->style & WS_MINIMIZE)   ? SIZE_MINIMIZED
               : (window->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                               : SIZE_RESTORED;
        client = ClientRectOnScreen(*window);
        origin = {client.left, client.top};
        // A child reports its position within the parent's client area: a client origin at (130,
        // 90) on the screen, in a parent whose client starts at (100, 50), gives (30, 40). A
        // top-level window keeps screen coordinates.
        if (auto parent = window->parent ? FindWindow(window->parent) : nullptr) {
            const RECT parentClient = ClientRectOnScreen(*parent);
            origin = {origin.x - parentClient.left, origin.y - parentClient.top};
        }
    }
    SendMessage(hwnd, WM_SIZE, kind, MAKELPARAM(client.right - client.left, client.bottom - client.top));
    SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
}

}  // namespace detail

bool GetWindowRect(HWND hwnd, RECT* rect) {
    std::lock_guard lock(detail::KernelMutex());
    auto window = detail::FindWindow(hwnd);
    if (!window || !rect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    *rect = detail::WindowRectOnScreen(*window);
    return true;
}

bool GetClientRect(HWND hwnd, RECT* rect) {
    std::lock_guard lock(detail::KernelMutex());
    auto window = detail::FindWindow(hwnd);
    if (!window || !rect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    const RECT client = detail::ClientRectOnScreen(*window);
    *rect = {0, 0, client.right - client.left, client.bottom - client.top};
    return true;
}

bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    WINDOWPOS pos{hwnd, insertAfter, x, y, cx, cy, flags};
    {
        std::lock_guard lock(detail::KernelMutex());
        auto window = detail::FindWindow(hwnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return false;
        }
        // A request to show a visible window or hide a hidden one is dropped here, so past this
        // point either flag stands for a real change. Otherwise each repeated ShowWindow would
        // repaint the whole tree and scroll bars.
        if ((flags & SWP_SHOWWINDOW) && (window->style & WS_VISIBLE)) {
            pos.flags &= ~SWP_SHOWWINDOW;
        }
        if ((flags & SWP_HIDEWINDOW) && !(window->style & WS_VISIBLE)) {
            pos.flags &= ~SWP_HIDEWINDOW;
        }
    }
    // The handler gets a pointer to `pos` and may edit it; Apply then uses the edited values and
    // flags.
    SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    bool wasActive = false;
    bool topLevel = false;
    bool slotted = false;  // the display places the window's foreign-child slot
    {
        std::lock_guard lock(detail::KernelMutex());
        // Looked up afresh because the handler may have destroyed the window.
        auto window = detail::FindWindow(hwnd);
        if (!window) {
            return false;
        }
        topLevel = !window->parent;
        slotted = window->foreignChild;
        // Apply must stay the left operand: it does the work, and `&&` would skip it if the
        // activity test came first and failed.
        wasActive = Apply(*window, pos) && detail::Input().active == hwnd;
    }
    SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    if (pos.flags & SWP_SHOWWINDOW) {
        PaintAppearedScrollBars(hwnd);
    }
    if (topLevel || slotted) {
        detail::NotifyWindowsChanged();
    }
    // Hiding the active window hands activation on even under SWP_NOACTIVATE, since a hidden
    // window must not stay active. That flag only stops this window from being activated itself.
    if (wasActive) {
        detail::ActivateAnotherThan(hwnd);
    } else if (topLevel && !(pos.flags & SWP_NOACTIVATE) && IsWindowVisible(hwnd)) {
        SetActiveWindow(hwnd);
    }
    return true;
}

bool MoveWindow(HWND hwnd, int x, int y, int width, int height, bool repaint) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

bool ShowWindow(HWND hwnd, int command) {
    bool wasVisible = false;
    bool wasIconic = false;
    std::optional<Placement> placement;
    // Asked before the lock is taken, and only when a window not yet maximised is to be, the one
    // case in which PlacementFor reads the sizes.
    const MINMAXINFO sizes =
        command == SW_SHOWMAXIMIZED && !IsZoomed(hwnd) ? detail::AskMinMaxInfo(hwnd) : MINMAXINFO{};
    {
        std::lock_guard lock(detail::KernelMutex());
        auto window = detail::FindWindow(hwnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return false;
        }
        wasVisible = window->style & WS_VISIBLE;
        wasIconic = window->style & WS_MINIMIZE;
        placement = PlacementFor(*window, command, sizes);
        if (placement) {
            // Saved only when leaving the normal state. Going from minimised to maximised must not
            // overwrite it, or a later restore would bring back the off-screen minimised
            // rectangle.
            if (!(window->style & (WS_MINIMIZE | WS_MAXIMIZE))) {
                window->normalRect = window->rect;
            }
            // The state bits change before any message goes out, so handlers calling IsIconic or
            // IsZoomed see the new state, while the rectangle changes only in SetWindowPos below.
            window->style = (window->style & ~placement->removeStyle) | placement->addStyle;
        }
    }
    const bool show = command != SW_HIDE;
    // Sent only when visibility changes; minimising a visible window, for example, sends none to
    // it.
    if (show != wasVisible) {
        SendMessage(hwnd, WM_SHOWWINDOW, show, 0);
    }
    if (placement && (placement->addStyle & WS_MINIMIZE)) {
        ShowOwnedWindows(hwnd, false);
    }
    // Activation is always suppressed here, because the command decides it at the end. With a
    // placement, SWP_FRAMECHANGED asks for a repaint even if the rectangle happens to be the same;
    // without one, the zero rectangle is ignored through SWP_NOMOVE and SWP_NOSIZE.
    UINT flags = (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW) | SWP_NOACTIVATE;
    flags |= (placement ? SWP_FRAMECHANGED : SWP_NOMOVE | SWP_NOSIZE) | SWP_NOZORDER;
    const RECT rect = placement ? placement->rect : RECT{};
    SetWindowPos(hwnd, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, flags);
    if (placement) {
        // Called directly, so that WM_SIZE with its new kind goes out whatever the window did with
        // WM_WINDOWPOSCHANGED.
        detail::SendMoveAndSize(hwnd);
    }
    // Covers leaving the minimised state either way, restored or maximised, and runs after the
    // owner itself is back in place.
    if (wasIconic && placement && !(placement->addStyle & WS_MINIMIZE)) {
        ShowOwnedWindows(hwnd, true);
    }
    // SW_MINIMIZE passes activation on, SW_SHOWMINIMIZED keeps it on the minimised window, and
    // SW_SHOWMINNOACTIVE leaves it as it was. Child windows are never activated from here.
    if (command == SW_MINIMIZE && GetActiveWindow() == hwnd) {
        detail::ActivateAnotherThan(hwnd);
    } else if (Activates(command) && !(GetWindowLongPtr(hwnd, GWL_STYLE) & WS_CHILD)) {
        SetActiveWindow(hwnd);
    }
    return wasVisible;
}

bool IsWindowVisible(HWND hwnd) {
    std::lock_guard lock(detail::KernelMutex());
    auto window = detail::FindWindow(hwnd);
    // Depends on the ancestors too: a window with WS_VISIBLE under a hidden parent is reported as
    // not visible.
    return window && detail::IsShown(*window);
}

bool IsIconic(HWND hwnd) {
    std::lock_guard lock(detail::KernelMutex());
    auto window = detail::FindWindow(hwnd);
    return window && (window->style & WS_MINIMIZE);
}

bool IsZoomed(HWND hwnd) {
    std::lock_guard lock(detail::KernelMutex());
    auto window = detail::FindWindow(hwnd);
    return window && (window->style & WS_MAXIMIZE);
}

bool GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
    std::lock_guard lock(detail::KernelMutex());
    auto window = detail::FindWindow(hwnd);
    if (!window || !placement) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    const bool iconic = window->style & WS_MINIMIZE;
    const bool zoomed = window->style & WS_MAXIMIZE;
    placement->showCmd = iconic ? SW_SHOWMINIMIZED : zoomed ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    placement->ptMinPosition = iconic ? POINT{window->rect.left, window->rect.top} : POINT{-1, -1};
    placement->ptMaxPosition = {-1, -1};
    // In the normal state `normalRect` may be out of date, as moves change only `rect`, so it is
    // used just for a minimised or maximised window.
    placement->rcNormalPosition = iconic || zoomed ? window->normalRect : window->rect;
    return true;
}

bool BringWindowToTop(HWND hwnd) {
    // SWP_NOACTIVATE is left out, so a visible top-level window is also activated.
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
    std::lock_guard lock(detail::KernelMutex());
    POINT fromOrigin;
    POINT toOrigin;
    // Both handles are resolved before any point is touched, so a failure leaves the points
    // unchanged.
    for (auto [hwnd, origin] : {std::pair{from, &fromOrigin}, std::pair{to, &toOrigin}}) {
        if (!hwnd) {
            continue;
        }
        auto window = detail::FindWindow(hwnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        const RECT client = detail::ClientRectOnScreen(*window);
        *origin = {client.left, client.top};
    }
    const LONG dx = fromOrigin.x - toOrigin.x;
    const LONG dy = fromOrigin.y - toOrigin.y;
    for (UINT i = 0; i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // Packs the shift with x in the low word and y in the high one: dx = -30 and dy = 30 give
    // 0x001EFFE2. The casts to 16 bits stop a negative dx from spilling into the y half. Zero may
    // also mean that the origins coincide.
    return static_cast<int>(static_cast<std::uint16_t>(dx) | static_cast<std::uint32_t>(static_cast<std::uint16_t>(dy))
                                                                 << 16);
}

bool AdjustWindowRectEx(RECT* rect, DWORD style, bool, DWORD exStyle) {
    if (!rect) {
        return false;
    }
    // Insets are thicknesses, so left and top are subtracted and right and bottom added: insets
    // {3, 20, 3, 3} turn {0, 0, 100, 50} into {-3, -20, 103, 53}.
    const RECT insets = detail::NonClientInsets(style, exStyle);
    *rect = {rect->left - insets.left, rect->top - insets.top, rect->right + insets.right,
             rect->bottom + insets.bottom};
    return true;
}

bool ClientToScreen(HWND hwnd, POINT* point) {
    // A null handle is refused because MapWindowPoints would take it as the screen. The comma
    // drops the returned shift, whose zero would otherwise read as failure for a client area at
    // the screen's origin.
    return hwnd && IsWindow(hwnd) && (MapWindowPoints(hwnd, nullptr, point, 1), true);
}

bool ScreenToClient(HWND hwnd, POINT* point) {
    return hwnd && IsWindow(hwnd) && (MapWindowPoints(nullptr, hwnd, point, 1), true);
}

}  // namespace plat
