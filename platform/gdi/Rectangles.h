#pragma once

#include "platform/ui/Messages.h"

namespace plat {

bool SetRect(RECT* rect, int left, int top, int right, int bottom);
bool SetRectEmpty(RECT* rect);
bool InflateRect(RECT* rect, int dx, int dy);
bool OffsetRect(RECT* rect, int dx, int dy);
bool IsRectEmpty(const RECT* rect);
bool PtInRect(const RECT* rect, POINT point);
// False, with an empty result, when the two do not overlap.
bool IntersectRect(RECT* out, const RECT* a, const RECT* b);
// The smallest rectangle holding both; an empty one does not count.
bool UnionRect(RECT* out, const RECT* a, const RECT* b);

}  // namespace plat
