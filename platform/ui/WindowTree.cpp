/*
 * Answers queries about the window tree by handle: relatives, dialog items and the window at a
 * point. Apart from EnumChildWindows, each call holds the kernel mutex for its whole run and reads
 * the window table directly. EnumChildWindows locks only while it copies a child list, so the
 * visitor runs without the lock taken here. The point lookups rely on the z-order lists being
 * topmost first and stop at the first window that fits.
 */
#include "platform/ui/WindowTree.h"

#include <algorithm>

#include "platform/kernel/Thread.h"
#include "platform/ui/WindowTable.h"

namespace plat {
namespace {

// Whether the window's rectangle, and its shape when it has one (SetWindowRgn), hold `point` (in the coordinates
// its rectangle is in): a point outside a window's shape reaches what lies below it, as on the display.
bool Holds(const detail::Window& window, POINT point) {
    const RECT& r = window.rect;
    // Right and bottom are exclusive: a rectangle from 10 to 20 holds 10 and 19 but not 20, so of
    // two windows side by side only one holds a point on their common edge.
    if (point.x < r.left || point.x >= r.right || point.y < r.top || point.y >= r.bottom) {
        return false;
    }
    // The shape is kept in window coordinates, hence the subtraction of the rectangle's corner.
    return !window.shape || cairo_region_contains_point(window.shape->Get(), point.x - r.left, point.y - r.top);
}

// The topmost visible child of `window` (lock held) that holds `point` (in the window's client coordinates),
// skipping disabled ones unless `withDisabled`.
std::shared_ptr<detail::Window> ChildAt(const detail::Window& window, POINT point, bool withDisabled) {
    // The list runs from the top down, so the first match covers any other. Passing over a
    // disabled child lets a sibling beneath it, or else the parent, take the point.
    for (HWND hwnd : window.children) {
        auto child = detail::FindWindow(hwnd);
        if (!child || !(child->style & WS_VISIBLE) || (!withDisabled && (child->style & WS_DISABLED))) {
            continue;
        }
        if (Holds(*child, point)) {
            return child;
        }
    }
    return nullptr;
}

// Visits the children of `parent` (as they are when it starts), each before its own children; false once `visit`
// asked to stop.
bool VisitChildren(HWND parent, const std::function<bool(HWND)>& visit) {
    std::vector<HWND> children;
    {
        // The lock ends with this block, before `visit` runs, so the visitor may create or destroy
        // windows; the copied list is not disturbed by that.
        std::lock_guard lock(detail::KernelMutex());
        auto window = detail::FindWindow(parent);
        // A parent destroyed by its own visit has no children left to walk, but that does not stop
        // the enumeration of the others.
        if (!window) {
            return true;
        }
        children = window->children;
    }
    for (HWND hwnd : children) {
        // An earlier visit may have destroyed this window; it is then skipped and the walk goes
        // on.
        if (IsWindow(hwnd) && (!visit(hwnd) || !VisitChildren(hwnd, visit))) {
            return false;
        }
    }
    return true;
}

}  // namespace

HWND GetWindow(HWND hwnd, UINT relation) {
    std::lock_guard lock(detail::KernelMutex());
    auto window = detail::FindWindow(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // Owner, child and popup are answered before the sibling list is fetched, so they work for a
    // message-only window too, which has no such list.
    if (relation == GW_OWNER) {
        return window->owner;
    }
    if (relation == GW_CHILD) {
        return window->children.empty() ? nullptr : window->children.front();
    }
    if (relation == GW_ENABLEDPOPUP) {
        // Owned windows come in z-order, so this is the highest one that is visible and enabled.
        for (HWND owned : detail::OwnedWindows(hwnd)) {
            auto popup = detail::FindWindow(owned);
            if ((popup->style & WS_VISIBLE) && !(popup->style & WS_DISABLED)) {
                return owned;
            }
        }
        return nullptr;
    }
    const std::vector<HWND>* order = detail::SiblingOrder(*window);
    if (!order || order->empty()) {
        return nullptr;
    }
    const auto at = std::find(order->begin(), order->end(), hwnd);
    switch (relation) {
        case GW_HWNDFIRST:
            return order->front();
        case GW_HWNDLAST:
            return order->back();
        case GW_HWNDNEXT:
            // The window may be missing from the list if it has not been placed yet, so `at` is
            // checked before it is moved or read.
            return at == order->end() || at + 1 == order->end() ? nullptr : *(at + 1);
        case GW_HWNDPREV:
            return at == order->begin() || at == order->end() ? nullptr : *(at - 1);
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
    }
}

HWND GetAncestor(HWND hwnd, UINT relation) {
    std::lock_guard lock(detail::KernelMutex());
    auto window = detail::FindWindow(hwnd);
    if (!window) {
        return nullptr;
    }
    switch (relation) {
        case GA_PARENT:
            return window->parent;
        case GA_ROOT:
            return detail::RootOf(hwnd);
        case GA_ROOTOWNER: {
            auto root = detail::FindWindow(detail::RootOf(hwnd));
            // Climbs by owner from the top-level window: for a button in a dialog that a main
            // window owns, the root is the dialog and the result is the main window.
            while (root->owner) {
                root = detail::FindWindow(root->owner);
            }
            return root->hwnd;
        }
        default:
            return nullptr;
    }
}

bool IsChild(HWND parent, HWND hwnd) {
    std::lock_guard lock(detail::KernelMutex());
    auto window = detail::FindWindow(hwnd);
    // Looks at parents only, so a window is not its own child, and being owned does not count.
    while (window && window->parent) {
        if (window->parent == parent) {
            return true;
        }
        window = detail::FindWindow(window->parent);
    }
    return false;
}

HWND GetDlgItem(HWND dialog, int id) {
    std::lock_guard lock(detail::KernelMutex());
    auto window = detail::FindWindow(dialog);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    for (HWND hwnd : window->children) {
        // Only direct children are searched, and the topmost wins if two share an id. The cast
        // sign-extends a negative id such as -1 to pointer width, so the stored id must have been
        // widened the same way.
        if (auto child = detail::FindWindow(hwnd); child && child->id == static_cast<UINT_PTR>(id)) {
            return hwnd;
        }
    }
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
    std::lock_guard lock(detail::KernelMutex());
    auto window = detail::FindWindow(hwnd);
    // A top-level window gives 0 whatever its id field holds, as does an unknown handle.
    return window && window->parent ? static_cast<int>(window->id) : 0;
}

void EnumChildWindows(HWND parent, const std::function<bool(HWND)>& visit) {
    VisitChildren(parent, visit);
}

HWND WindowFromPoint(POINT screen) {
    std::lock_guard lock(detail::KernelMutex());
    for (HWND hwnd : detail::TopLevelOrder()) {
        auto window = detail::FindWindow(hwnd);
        if (!window || !(window->style & WS_VISIBLE) || !Holds(*window, screen)) {
            continue;
        }
        // Goes down one level at a time. Once a top-level window holds the point the answer comes
        // from its tree, and windows below it are not tried. The client origin is taken anew at
        // each level: with the origin at (103, 123), the screen point (150, 160) becomes (47, 37).
        for (;;) {
            const RECT client = detail::ClientRectOnScreen(*window);
            auto child = ChildAt(*window, {screen.x - client.left, screen.y - client.top}, false);
            if (!child) {
                return window->hwnd;
            }
            window = child;
        }
    }
    return nullptr;
}

HWND ChildWindowFromPoint(HWND parent, POINT client) {
    std::lock_guard lock(detail::KernelMutex());
    auto window = detail::FindWindow(parent);
    if (!window) {
        return nullptr;
    }
    // Unlike WindowFromPoint, this counts disabled children and looks one level down only.
    auto child = ChildAt(*window, client, true);
    return child ? child->hwnd : parent;
}

}  // namespace plat
