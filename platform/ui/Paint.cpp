/*
 * Keeps for each window one rectangle of what must be painted and turns it into WM_PAINT.
 * Invalidating grows the rectangle, passes it on to the children it overlaps, then flags and wakes
 * the queue of the window's thread; the queue asks for the next paint and gets a message made up
 * on the spot. Making that message leaves the rectangle as it is, so the request comes back until
 * the region is validated. The region and the flag are shared between threads and are touched
 * under the kernel mutex.
 */
#include "platform/ui/Paint.h"

#include <algorithm>

#include "platform/kernel/Clock.h"
#include "platform/kernel/Thread.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/PaintQueue.h"
#include "platform/ui/ThreadQueues.h"
#include "platform/ui/WindowTable.h"

namespace plat {
namespace {

RECT Union(const RECT& a, const RECT& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// A rectangle turned inside out counts as empty too, which is what clipping two rectangles that do
// not meet gives.
bool IsEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

RECT ClientArea(const detail::Window& window) {
    const RECT client = detail::ClientRectOnScreen(window);
    return {0, 0, client.right - client.left, client.bottom - client.top};
}

// Adds the part (client coordinates) to the window's update region.
void AddUpdate(detail::Window& window, const RECT& part, bool erase) {
    // The bounding rectangle may take in pixels nobody named: {0,0,10,10} and {50,50,60,60} become
    // {0,0,60,60}.
    window.update = window.update ? Union(*window.update, part) : part;
    // Once asked for, erasing stays asked for, even if later parts come without it.
    window.erase = window.erase || erase;
}

// A window that does not clip its children paints over them, so the children under the part are to be painted
// again after it.
void InvalidateChildren(const detail::Window& window, const RECT& part, bool erase) {
    if (window.style & WS_CLIPCHILDREN) {
        return;
    }
    for (HWND hwnd : window.children) {
        auto child = detail::FindWindow(hwnd);
        if (!child || !(child->style & WS_VISIBLE) || !child->redraw) {
            continue;
        }
        const RECT client = detail::ClientRectOnScreen(*child);
        const RECT parent = detail::ClientRectOnScreen(window);
        const LONG dx = client.left - parent.left;
        const LONG dy = client.top - parent.top;
        // Moves the part into the child's coordinates and cuts it to the child's client area. For
        // a child of 100 by 50 at (30,40), the part {0,0,50,60} becomes {0,0,20,20}.
        const RECT overlap{std::max(part.left - dx, LONG{0}), std::max(part.top - dy, LONG{0}),
                           std::min(part.right - dx, client.right - client.left),
                           std::min(part.bottom - dy, client.bottom - client.top)};
        if (!IsEmpty(overlap)) {
            AddUpdate(*child, overlap, erase);
            InvalidateChildren(*child, overlap, erase);
        }
    }
}

}  // namespace

namespace detail {

std::optional<MSG> NextPaint(MessageQueue& queue, HWND filter) {
    if (!queue.paintPending) {
        return std::nullopt;
    }
    bool any = false;
    for (const auto& window : WindowsOfThread(queue.threadId)) {
        if (!window->update) {
            continue;
        }
        // Set before the filter is looked at, so a window the filter passes over keeps the queue's
        // flag up for a later call.
        any = true;
        if (!filter || filter == window->hwnd) {
            return MSG{window->hwnd, WM_PAINT, 0, 0, static_cast<DWORD>(GetClock().TickMs()), {}};
        }
    }
    queue.paintPending = any;
    return std::nullopt;
}

}  // namespace detail

bool InvalidateRect(HWND hwnd, const RECT* rect, bool erase) {
    std::lock_guard lock(detail::KernelMutex());
    auto window = detail::FindWindow(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    // Not an error: the call succeeds but nothing is collected for a window that is hidden or has
    // its redrawing off.
    if (!window->redraw || !detail::IsShown(*window)) {
        return true;
    }
    const RECT client = ClientArea(*window);
    RECT part = rect ? RECT{std::max(rect->left, LONG{0}), std::max(rect->top, LONG{0}),
                            std::min(rect->right, client.right), std::min(rect->bottom, client.bottom)}
                     : client;
    // A rectangle wholly outside the client area ends here, before it could stretch the update
    // region or wake the thread.
    if (IsEmpty(part)) {
        return true;
    }
    AddUpdate(*window, part, erase);
    InvalidateChildren(*window, part, erase);
    if (auto queue = detail::QueueOf(window->threadId)) {
        // The flag goes up before the wake, since NextPaint looks at no window while it is down.
        queue->paintPending = true;
        queue->Wake();
    }
    return true;
}

bool ValidateRect(HWND hwnd, const RECT* rect) {
    std::lock_guard lock(detail::KernelMutex());
    auto window = detail::FindWindow(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    // The update region is kept as one rectangle, so only a rectangle that covers it validates it.
    const RECT& update = window->update.value_or(RECT{});
    // Validating {0,0,10,10} of an update region {0,0,60,60} changes nothing. The queue's flag is
    // left alone; NextPaint lowers it when it finds no region.
    if (!rect || (rect->left <= update.left && rect->top <= update.top && rect->right >= update.right &&
                  rect->bottom >= update.bottom)) {
        window->update.reset();
        window->erase = false;
    }
    return true;
}

bool GetUpdateRect(HWND hwnd, RECT* rect, bool) {
    std::lock_guard lock(detail::KernelMutex());
    auto window = detail::FindWindow(hwnd);
    if (rect) {
        *rect = window && window->update ? *window->update : RECT{};
    }
    return window && window->update;
}

bool UpdateWindow(HWND hwnd) {
    if (!IsWindow(hwnd)) {
        return false;
    }
    // The check lets go of the kernel mutex before the message is sent, so the window's procedure
    // does not run under it.
    if (GetUpdateRect(hwnd, nullptr, false)) {
        SendMessage(hwnd, WM_PAINT, 0, 0);
    }
    return true;
}

}  // namespace plat
