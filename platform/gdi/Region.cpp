/*
 * Implements region handles as heap objects holding a RegionData: the create functions allocate
 * one, the others change or query it in place, and DeleteObject frees it. Functions that return a
 * kind answer ERROR for a null handle, the boolean ones false.
 */
#include "platform/gdi/Region.h"

#include "platform/gdi/RegionData.h"

namespace plat {

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    return new RegionObject{detail::RegionData(RECT{left, top, right, bottom})};
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
    return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

bool DeleteObject(HRGN region) {
    // Deleting null does nothing; only the result tells the caller.
    delete region;
    return region != nullptr;
}

int CombineRgn(HRGN destination, HRGN a, HRGN b, int mode) {
    // `b` may be null for RGN_COPY alone.
    if (!destination || !a || (mode != RGN_COPY && !b)) {
        return ERROR;
    }
    // Working on a copy lets `destination` be the same handle as `a` or `b`, and leaves it
    // unchanged when the mode is unknown.
    detail::RegionData result = a->data;
    switch (mode) {
        case RGN_AND:
            result.Intersect(b->data);
            break;
        case RGN_OR:
            result.Unite(b->data);
            break;
        case RGN_XOR:
            cairo_region_xor(result.Get(), b->data.Get());
            break;
        case RGN_DIFF:
            result.Subtract(b->data);
            break;
        case RGN_COPY:
            break;
        default:
            return ERROR;
    }
    destination->data = result;
    return destination->data.Kind();
}

int OffsetRgn(HRGN region, int dx, int dy) {
    if (!region) {
        return ERROR;
    }
    region->data.Translate(dx, dy);
    return region->data.Kind();
}

int GetRgnBox(HRGN region, RECT* box) {
    if (!region || !box) {
        return ERROR;
    }
    *box = region->data.Box();
    return region->data.Kind();
}

bool PtInRegion(HRGN region, int x, int y) {
    return region && cairo_region_contains_point(region->data.Get(), x, y);
}

bool EqualRgn(HRGN a, HRGN b) {
    return a && b && cairo_region_equal(a->data.Get(), b->data.Get());
}

bool SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
    if (!region) {
        return false;
    }
    region->data = detail::RegionData(RECT{left, top, right, bottom});
    return true;
}

}  // namespace plat
