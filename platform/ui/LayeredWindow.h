#pragma once

#include "platform/gdi/Blit.h"
#include "platform/ui/Messages.h"

namespace plat {

// A layered window (a top-level window with WS_EX_LAYERED) shows the pixels it is given here, with their alpha,
// rather than what it paints: its device contexts draw nowhere, and until it is given pixels it shows nothing.

constexpr DWORD ULW_ALPHA = 0x00000002;

// Moves and sizes the window to `position` and `size` (null keeps each) and gives it the pixels of `source` from
// `sourcePoint` (null: its corner) at the window's size, blended as `blend` says onto nothing: premultiplied colour
// and alpha with AC_SRC_ALPHA, each weighed by the constant alpha. Without a source only the place changes.
// `screen` and `colourKey` go unused: ULW_ALPHA is the one way taken. False (ERROR_INVALID_PARAMETER) for another
// way, no blend, or a window that is not a layered top-level one.
bool UpdateLayeredWindow(HWND hwnd, HDC screen, const POINT* position, const SIZE* size, HDC source,
                         const POINT* sourcePoint, COLORREF colourKey, const BLENDFUNCTION* blend, DWORD flags);

}  // namespace plat
