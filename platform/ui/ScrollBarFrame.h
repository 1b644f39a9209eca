#pragma once

// A window's scroll bars within its frame: where they lie, what the mouse is on, and drawing them.

#include "platform/ui/ScrollBarLayout.h"
#include "platform/ui/WindowTable.h"

namespace plat::detail {

// The bar (SB_HORZ, SB_VERT) laid out in window coordinates; an empty bar while it is not shown. The lock is held.
ScrollLayout ScrollBarOf(const Window& window, int bar);
// HTVSCROLL or HTHSCROLL for a point of the screen on one of the window's bars, else 0. The lock is held.
WORD ScrollBarHit(const Window& window, POINT screen);
// Draws the window's shown bars, and the corner between two of them. Without the lock.
void PaintScrollBars(HWND hwnd);

}  // namespace plat::detail
