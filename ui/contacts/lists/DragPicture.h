#pragma once

#include <string>
#include <vector>

#include "platform/gdi/CMemorySurface.h"
#include "platform/ui/Messages.h"

namespace contactsui {

// How far from the grab point the rows of a drag are collected and its picture fades out to nothing.
constexpr int kDragReach = 200;

// A row that may be dragged: its index, its item's key and its rectangle in the list's client area.
struct DragRow {
    int index = -1;
    std::string key;
    plat::RECT rect{0, 0, 0, 0};
};

// The rows near the grab point, in the order given: a row whose top is below the grab point by less than the
// reach, or whose top is above it with the grab point less than the reach below its bottom.
std::vector<DragRow> CollectDragRows(const std::vector<DragRow>& rows, plat::POINT grab, int reach);

// The part of the list's client area the picture shows: the rows' height, the list's width, cut to start the reach
// left of a grab point farther than that from the left edge and then at most twice the reach wide. Empty for no rows.
plat::RECT DragPictureArea(const std::vector<DragRow>& rows, int clientWidth, plat::POINT grab, int reach);

// Every pixel's four channels weighed by (reach − min(d, reach)) / reach, d its distance from the grab point in
// the picture: the picture fades out to transparent at the reach. False for a surface without 32-bit pixels.
bool FadeFromGrabPoint(THEMES::OFFSCREEN::CMemorySurface& picture, plat::POINT grab, int reach);

// The rectangle's pixels made fully opaque.
bool MakeOpaque(THEMES::OFFSCREEN::CMemorySurface& picture, const plat::RECT& rect);

}  // namespace contactsui
