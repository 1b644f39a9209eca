#pragma once

#include "platform/ui/Messages.h"

namespace plat {

// Invalidation: the update region of a window (kept as its bounding rectangle) collects what must be painted; the
// thread's queue delivers WM_PAINT once no posted message or WM_QUIT waits, and a window that does not validate
// its region gets WM_PAINT again. A window whose redrawing is off (WM_SETREDRAW false) collects nothing.
bool InvalidateRect(HWND hwnd, const RECT* rect, bool erase);
bool ValidateRect(HWND hwnd, const RECT* rect);
// False when the update region is empty; `rect` may be null.
bool GetUpdateRect(HWND hwnd, RECT* rect, bool erase);
// Sends WM_PAINT at once when the update region is not empty.
bool UpdateWindow(HWND hwnd);

}  // namespace plat
