#pragma once

#include "platform/ui/Messages.h"

namespace plat {

// A set of pixels made of rectangles, kept as cairo keeps regions. A handle owns its region until DeleteObject.
struct RegionObject;
using HRGN = RegionObject*;

constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
bool DeleteObject(HRGN region);
// `destination` becomes `a` combined with `b` by the mode (`b` is unused for RGN_COPY); the result's kind.
int CombineRgn(HRGN destination, HRGN a, HRGN b, int mode);
int OffsetRgn(HRGN region, int dx, int dy);
int GetRgnBox(HRGN region, RECT* box);
bool PtInRegion(HRGN region, int x, int y);
bool EqualRgn(HRGN a, HRGN b);
bool SetRectRgn(HRGN region, int left, int top, int right, int bottom);

}  // namespace plat
