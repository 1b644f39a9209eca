/*
 * Works out a window rectangle from a request without touching the window itself. PlaceWindow
 * picks a starting rectangle, finds its monitor, settles the size and then shifts the result, in
 * that order because the shift needs the final right and bottom edges.
 */
#include "ui/shell/frame/WindowPlacement.h"

#include <algorithm>

namespace shell {

namespace {

bool IsEmpty(const plat::RECT& rect) {
    return rect.right <= rect.left || rect.bottom <= rect.top;
}

// The far edges move first, while left and top still hold the old position the offset is taken
// from.
void MoveTo(plat::RECT& rect, int x, int y) {
    rect.right += x - rect.left;
    rect.bottom += y - rect.top;
    rect.left = x;
    rect.top = y;
}

// In this order: right, down, left, up; a rectangle larger than the monitor keeps its top-left inside it.
void ShiftInside(plat::RECT& rect, const plat::RECT& monitor) {
    if (rect.left < monitor.left) {
        MoveTo(rect, monitor.left, rect.top);
    }
    if (rect.top < monitor.top) {
        MoveTo(rect, rect.left, monitor.top);
    }
    if (rect.right > monitor.right) {
        // On a monitor from 0 to 1000, a rectangle from 900 to 1100 goes back by 100 to 800.
        MoveTo(rect, std::max(monitor.left, rect.left - (rect.right - monitor.right)), rect.top);
    }
    if (rect.bottom > monitor.bottom) {
        MoveTo(rect, rect.left, std::max(monitor.top, rect.top - (rect.bottom - monitor.bottom)));
    }
}

}  // namespace

std::optional<plat::RECT> PlaceWindow(const PlacementRequest& request, const MonitorAt& monitorAt,
                                      const plat::RECT& primary) {
    plat::RECT rect = request.stored;
    if (request.start) {
        MoveTo(rect, request.start->x, request.start->y);
    } else if (IsEmpty(rect)) {
        // Has no width or height, so a positive minimum makes the size check below put in the
        // initial size.
        rect = {request.current.left, request.current.top, request.current.left, request.current.top};
    }
    std::optional<plat::RECT> monitor = monitorAt({rect.left, rect.top});
    if (!monitor) {
        if (request.start) {
            return std::nullopt;
        }
        monitor = primary;
    }
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    if (width < request.minimum.cx || height < request.minimum.cy) {
        width = request.initial.cx;
        height = request.initial.cy;
    }
    width = std::min<int>(width, monitor->right - monitor->left);
    height = std::min<int>(height, monitor->bottom - monitor->top);
    rect.right = rect.left + width;
    rect.bottom = rect.top + height;
    ShiftInside(rect, *monitor);
    return rect;
}

}  // namespace shell
