/*
 * Arithmetic on half-open rectangles, with null pointers answered by false, except that
 * IsRectEmpty counts null as empty. Results are worked out in full before they are stored, so an
 * output may also be an input.
 */
#include "platform/gdi/Rectangles.h"

#include <algorithm>

namespace plat {

bool SetRect(RECT* rect, int left, int top, int right, int bottom) {
    if (!rect) {
        return false;
    }
    *rect = {left, top, right, bottom};
    return true;
}

bool SetRectEmpty(RECT* rect) {
    return SetRect(rect, 0, 0, 0, 0);
}

bool InflateRect(RECT* rect, int dx, int dy) {
    // Negative amounts shrink the rectangle; sides that cross make it empty for IsRectEmpty.
    return rect && SetRect(rect, rect->left - dx, rect->top - dy, rect->right + dx, rect->bottom + dy);
}

bool OffsetRect(RECT* rect, int dx, int dy) {
    return rect && SetRect(rect, rect->left + dx, rect->top + dy, rect->right + dx, rect->bottom + dy);
}

bool IsRectEmpty(const RECT* rect) {
    return !rect || rect->right <= rect->left || rect->bottom <= rect->top;
}

bool PtInRect(const RECT* rect, POINT point) {
    return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom;
}

bool IntersectRect(RECT* out, const RECT* a, const RECT* b) {
    if (!out || !a || !b) {
        return false;
    }
    // Rectangles that only touch do not overlap: {0, 0, 10, 10} and {10, 0, 20, 10} give left 10
    // and right 10, which is empty.
    const RECT both{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                    std::min(a->bottom, b->bottom)};
    *out = IsRectEmpty(&both) ? RECT{} : both;
    return !IsRectEmpty(out);
}

bool UnionRect(RECT* out, const RECT* a, const RECT* b) {
    if (!out || !a || !b) {
        return false;
    }
    if (IsRectEmpty(a) || IsRectEmpty(b)) {
        *out = IsRectEmpty(a) ? (IsRectEmpty(b) ? RECT{} : *b) : *a;
    } else {
        *out = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
    }
    return !IsRectEmpty(out);
}

}  // namespace plat
