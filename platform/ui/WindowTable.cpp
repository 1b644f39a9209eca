/*
 * Keeps the process's windows in one map from handle to shared record and derives their tree,
 * z-order and screen rectangles from it. Records name their parent and owner by handle, so each
 * step up the tree is a lookup that may find nothing. AddWindow enters a window in the map only;
 * it has no place among its siblings until PlaceInZOrder gives it one. SiblingOrder picks the list
 * that both PlaceInZOrder and RemoveWindow change.
 */
#include "platform/ui/WindowTable.h"

#include <algorithm>
#include <map>

#include "platform/ui/SystemMetrics.h"

namespace plat::detail {
namespace {

std::map<HWND, std::shared_ptr<Window>>& WindowMap() {
    // Allocated once and never deleted, so the table still exists for code that runs while static
    // objects are destroyed at exit.
    static auto* table = new std::map<HWND, std::shared_ptr<Window>>;
    return *table;
}

std::uintptr_t g_nextWindow = 1;

bool IsTopmost(HWND hwnd) {
    auto window = FindWindow(hwnd);
    return window && (window->exStyle & WS_EX_TOPMOST) != 0;
}

// A handle that is not in the list gets the list's size, which counts as below every listed
// window.
std::ptrdiff_t PositionOf(const std::vector<HWND>& order, HWND hwnd) {
    return std::find(order.begin(), order.end(), hwnd) - order.begin();
}

// Puts the windows that `owner` owns (and theirs) just above it, keeping their own order: all of them when the
// owner was raised (`raised`), else only those that would fall below it.
void LiftOwnedAbove(std::vector<HWND>& order, HWND owner, bool raised) {
    // OwnedWindows returns a copy, so `order` may change in the loop. Each window goes directly
    // above the owner, under those moved before it, which keeps their order: with A and B owned by
    // O, [O, A, B] becomes [A, O, B], then [A, B, O].
    for (HWND owned : OwnedWindows(owner)) {
        if (!raised && PositionOf(order, owned) < PositionOf(order, owner)) {
            continue;
        }
        std::erase(order, owned);
        order.insert(order.begin() + PositionOf(order, owner), owned);
        LiftOwnedAbove(order, owned, raised);
    }
}

}  // namespace

std::shared_ptr<Window> FindWindow(HWND hwnd) {
    auto it = WindowMap().find(hwnd);
    return it == WindowMap().end() ? nullptr : it->second;
}

// The shift makes handles 16, 32, 48 and so on, which leaves the small and negative HWND_ markers
// free.
HWND AddWindow(std::shared_ptr<Window> window) {
    // Handle values are never reused, so a stale handle never reaches a newer window.
    window->hwnd = reinterpret_cast<HWND>(g_nextWindow++ << 4);
    WindowMap().emplace(window->hwnd, window);
    return window->hwnd;
}

void RemoveWindow(HWND hwnd) {
    auto window = FindWindow(hwnd);
    if (!window) {
        return;
    }
    // Only the window itself goes: its children keep their records, and RootOf gives null for them
    // once their parent can't be found.
    if (auto* order = SiblingOrder(*window)) {
        std::erase(*order, hwnd);
    }
    WindowMap().erase(hwnd);
}

void RemoveWindowsOfThread(DWORD threadId) {
    // The handles are gathered first because RemoveWindow erases from the map, which would
    // invalidate the iterator of a loop over it.
    std::vector<HWND> gone;
    for (const auto& [hwnd, window] : WindowMap()) {
        if (window->threadId == threadId) {
            gone.push_back(hwnd);
        }
    }
    for (HWND hwnd : gone) {
        RemoveWindow(hwnd);
    }
}

std::vector<std::shared_ptr<Window>> WindowsOfThread(DWORD threadId) {
    std::vector<std::shared_ptr<Window>> windows;
    // The map is sorted by handle and handles grow with each AddWindow, so windows come in the
    // order they were added, a parent ahead of children added later.
    for (const auto& [hwnd, window] : WindowMap()) {
        if (window->threadId == threadId) {
            windows.push_back(window);
        }
    }
    return windows;
}

std::vector<HWND>& TopLevelOrder() {
    static auto* order = new std::vector<HWND>;
    return *order;
}

// Null for a message-only window and for a child whose parent is gone, so callers must check
// before use.
std::vector<HWND>* SiblingOrder(const Window& window) {
    if (window.messageOnly) {
        return nullptr;
    }
    if (!window.parent) {
        return &TopLevelOrder();
    }
    auto parent = FindWindow(window.parent);
    return parent ? &parent->children : nullptr;
}

std::vector<HWND> OwnedWindows(HWND owner) {
    std::vector<HWND> owned;
    for (HWND hwnd : TopLevelOrder()) {
        if (auto window = FindWindow(hwnd); window && window->owner == owner) {
            owned.push_back(hwnd);
        }
    }
    return owned;
}

HWND RootOf(HWND hwnd) {
    auto window = FindWindow(hwnd);
    while (window && window->parent) {
        window = FindWindow(window->parent);
    }
    return window ? window->hwnd : nullptr;
}

bool IsShown(const Window& window) {
    for (const Window* at = &window; at;) {
        if (!(at->style & WS_VISIBLE)) {
            return false;
        }
        auto parent = at->parent ? FindWindow(at->parent) : nullptr;
        // `at` outlives the local `parent` because the map holds its own reference, which stays as
        // long as the lock is held.
        at = parent.get();
    }
    return true;
}

RECT NonClientInsets(DWORD style, DWORD exStyle) {
    int edge = 0;
    // Only one frame width applies, the first that matches. WS_BORDER alone leaves 0x00800000
    // after the mask, so it fails both caption tests and gets the thin border; the edge styles
    // below add to whichever was chosen.
    if (style & WS_THICKFRAME) {
        edge += GetSystemMetrics(SM_CXFRAME);
    } else if ((style & WS_CAPTION) == WS_DLGFRAME || (style & WS_CAPTION) == WS_CAPTION ||
               (exStyle & WS_EX_DLGMODALFRAME)) {
        edge += GetSystemMetrics(SM_CXDLGFRAME);
    } else if (style & WS_BORDER) {
        edge += GetSystemMetrics(SM_CXBORDER);
    }
    if (exStyle & WS_EX_CLIENTEDGE) {
        edge += GetSystemMetrics(SM_CXEDGE);
    }
    if (exStyle & WS_EX_STATICEDGE) {
        edge += GetSystemMetrics(SM_CXBORDER);
    }
    RECT insets{edge, edge, edge, edge};
    if ((style & WS_CAPTION) == WS_CAPTION) {
        insets.top += GetSystemMetrics(SM_CYCAPTION);
    }
    if (style & WS_VSCROLL) {
        insets.right += GetSystemMetrics(SM_CXVSCROLL);
    }
    if (style & WS_HSCROLL) {
        insets.bottom += GetSystemMetrics(SM_CYHSCROLL);
    }
    return insets;
}

RECT WindowRectOnScreen(const Window& window) {
    // The recursion through ClientRectOnScreen adds up the offsets of all parents. With a parent's
    // client area starting at (103, 123) on the screen, a child at (10, 10) lies at (113, 133).
    if (auto parent = window.parent ? FindWindow(window.parent) : nullptr) {
        const RECT origin = ClientRectOnScreen(*parent);
        const RECT& r = window.rect;
        return {r.left + origin.left, r.top + origin.top, r.right + origin.left, r.bottom + origin.top};
    }
    return window.rect;
}

RECT ClientRectOnScreen(const Window& window) {
    const RECT insets = NonClientInsets(window.style, window.exStyle);
    RECT rect = window.rect;
    if (window.parent) {
        if (auto parent = FindWindow(window.parent)) {
            const RECT origin = ClientRectOnScreen(*parent);
            rect = {rect.left + origin.left, rect.top + origin.top, rect.right + origin.left, rect.bottom + origin.top};
        }
    }
    RECT client{rect.left + insets.left, rect.top + insets.top, rect.right - insets.right, rect.bottom - insets.bottom};
    // Insets wider than the window would turn the rectangle inside out; it becomes empty instead.
    // A width of 4 with edges of 3 gives left 3 and right 1, so right becomes 3.
    client.right = std::max(client.right, client.left);
    client.bottom = std::max(client.bottom, client.top);
    return client;
}

void PlaceInZOrder(Window& window, HWND insertAfter) {
    std::vector<HWND>* order = SiblingOrder(window);
    if (!order) {
        return;
    }
    // Taken out before any position is looked up, since erasing later would invalidate `at`.
    std::erase(*order, window.hwnd);
    const bool topLevel = !window.parent;
    // The style bit changes before the position is chosen, because the bit decides which band
    // HWND_TOP means below.
    if (topLevel && insertAfter == HWND_TOPMOST) {
        window.exStyle |= WS_EX_TOPMOST;
        insertAfter = HWND_TOP;
    } else if (topLevel && insertAfter == HWND_NOTOPMOST) {
        window.exStyle &= ~WS_EX_TOPMOST;
        insertAfter = HWND_TOP;
    }
    // Stays at the end, the bottom of the list, when `insertAfter` is not among the siblings.
    auto at = order->end();
    if (insertAfter == HWND_TOP) {
        // The top of its band: below the topmost windows unless it is one of them.
        at = topLevel && !(window.exStyle & WS_EX_TOPMOST)
                 ? std::find_if(order->begin(), order->end(), [](HWND other) { return !IsTopmost(other); })
                 : order->begin();
    } else if (insertAfter == HWND_BOTTOM) {
        // The bottom of the topmost band is just before the first window that is not topmost;
        // other windows go to the very end.
        at = topLevel && (window.exStyle & WS_EX_TOPMOST)
                 ? std::find_if(order->begin(), order->end(), [](HWND other) { return !IsTopmost(other); })
                 : order->end();
    } else if (auto after = std::find(order->begin(), order->end(), insertAfter); after != order->end()) {
        at = after + 1;
    }
    order->insert(at, window.hwnd);
    if (topLevel) {
        // An owned window never falls below its owner, and its own owned windows stay above it.
        if (window.owner) {
            LiftOwnedAbove(*order, window.owner, false);
        }
        // Both topmost markers have become HWND_TOP by now, so they too bring all owned windows
        // along.
        LiftOwnedAbove(*order, window.hwnd, insertAfter == HWND_TOP);
    }
}

}  // namespace plat::detail
