#include "platform/toolkit/menu/MenuPlacement.h"

#include <algorithm>

#include "platform/gdi/Rectangles.h"
#include "platform/toolkit/menu/Menu.h"
#include "platform/ui/SystemMetrics.h"

namespace plat::detail {
namespace {

// The start of a span of `length` on one axis of `screen` length: aligned to `at`, then kept on the screen.
LONG Align(LONG at, LONG length, LONG screen, bool toEnd, bool centred) {
    const LONG start = at - (toEnd ? length : centred ? length / 2 : 0);
    return std::max<LONG>(0, std::min(start, screen - length));
}

// The start of a span of `length` just past or before [low, high), preferring before when `toEnd`.
LONG Beside(LONG low, LONG high, LONG length, LONG screen, bool toEnd) {
    const bool roomBefore = low - length >= 0;
    const bool roomAfter = high + length <= screen;
    return (toEnd && roomBefore) || !roomAfter ? low - length : high;
}

}  // namespace

RECT PlaceMenu(SIZE size, POINT at, UINT flags, const RECT* exclude) {
    const LONG screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const LONG screenHeight = GetSystemMetrics(SM_CYSCREEN);
    const bool toLeft = flags & TPM_RIGHTALIGN;
    const bool toTop = flags & TPM_BOTTOMALIGN;
    RECT rect;
    rect.left = Align(at.x, size.cx, screenWidth, toLeft, flags & TPM_CENTERALIGN);
    rect.top = Align(at.y, size.cy, screenHeight, toTop, flags & TPM_VCENTERALIGN);
    rect.right = rect.left + size.cx;
    rect.bottom = rect.top + size.cy;
    RECT overlap;
    if (exclude && IntersectRect(&overlap, &rect, exclude)) {
        if (flags & TPM_VERTICAL) {
            rect.top = Beside(exclude->top, exclude->bottom, size.cy, screenHeight, toTop);
        } else {
            rect.left = Beside(exclude->left, exclude->right, size.cx, screenWidth, toLeft);
        }
        rect.right = rect.left + size.cx;
        rect.bottom = rect.top + size.cy;
    }
    return rect;
}

}  // namespace plat::detail
