#pragma once

// The frame of a window as the default handling of WM_NCPAINT draws it: the edges its styles give and, for a
// caption, a plain bar in the caption colour.

#include "platform/ui/Messages.h"

namespace plat::detail {

void PaintFrame(HWND hwnd);

}  // namespace plat::detail
