#pragma once

// How window device contexts find their pixels and their reach. Used with the kernel mutex held.

#include "platform/ui/WindowTable.h"

namespace plat::detail {

// A device context on the window's client area (or, with `whole`, its entire window rectangle), on its top-level
// window's surface (made or resized as the top-level window's size asks). In a layered window it draws nowhere:
// such a window shows only what UpdateLayeredWindow gives it.
HDC WindowDc(Window& window, bool whole, HFONT font);
// A context on the entire window rectangle that reaches what the screen shows of the window, even of a layered one:
// to read its pixels or to set a layered window's.
HDC ShownSurfaceDc(Window& window);
// Frees a context that WindowDc made for `hwnd`, first telling the presenter which part of the surface it reached.
// Called on the window's thread without the lock.
void ReleaseWindowDc(HWND hwnd, HDC dc);

}  // namespace plat::detail
