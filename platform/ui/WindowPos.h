#pragma once

#include "platform/ui/Messages.h"
#include "platform/ui/WindowStyles.h"

namespace plat {

// The window rectangle on the screen, and the client rectangle from (0, 0).
bool GetWindowRect(HWND hwnd, RECT* rect);
bool GetClientRect(HWND hwnd, RECT* rect);

// Moves, sizes, reorders, shows or hides a window as `flags` say; WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED
// (whose default handling sends WM_MOVE and WM_SIZE) reach it. `x` and `y` are in the parent's client
// coordinates for a child window. Showing a top-level window activates it unless SWP_NOACTIVATE; hiding the
// active window activates its owner or the next top-level window.
bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
bool MoveWindow(HWND hwnd, int x, int y, int width, int height, bool repaint);
// Returns whether the window was visible before. Minimising a window hides the windows it owns, restoring it shows
// them again.
bool ShowWindow(HWND hwnd, int command);
bool IsWindowVisible(HWND hwnd);
bool IsIconic(HWND hwnd);
bool IsZoomed(HWND hwnd);
bool GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);
bool BringWindowToTop(HWND hwnd);

// Grows a client rectangle by the non-client area that the styles give (menus are not drawn here: `menu` adds
// nothing).
// WM_SIZING: wParam names the edge being dragged, lParam points to the window rectangle the drag asks for,
// which the handler may change.
constexpr UINT WMSZ_LEFT = 1;
constexpr UINT WMSZ_RIGHT = 2;
constexpr UINT WMSZ_TOP = 3;
constexpr UINT WMSZ_TOPLEFT = 4;
constexpr UINT WMSZ_TOPRIGHT = 5;
constexpr UINT WMSZ_BOTTOM = 6;
constexpr UINT WMSZ_BOTTOMLEFT = 7;
constexpr UINT WMSZ_BOTTOMRIGHT = 8;

bool AdjustWindowRectEx(RECT* rect, DWORD style, bool menu, DWORD exStyle);

bool ClientToScreen(HWND hwnd, POINT* point);
bool ScreenToClient(HWND hwnd, POINT* point);
// Maps points from the client coordinates of `from` to those of `to` (null: the screen).
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);

}  // namespace plat
