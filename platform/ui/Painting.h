#pragma once

#include <filesystem>

#include "platform/gdi/DeviceContext.h"
#include "platform/ui/Messages.h"

namespace plat {

// Drawing into windows. A top-level window keeps the pixels of itself and its children in one surface; a window's
// device context draws on its client area there, clipped to what its parents show and leaving its visible
// children out.

struct PAINTSTRUCT {
    HDC hdc = nullptr;
    bool fErase = false;
    RECT rcPaint;
};

// For WM_PAINT: a device context limited to the update region, after WM_ERASEBKGND when the region asks for
// erasing; the update region is validated.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
bool EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
// A device context on the client area (null: a scratch screen context) with the window's WM_GETFONT font
// selected; give it back with ReleaseDC.
HDC GetDC(HWND hwnd);
bool ReleaseDC(HWND hwnd, HDC dc);

// The window's shape: only the region's pixels (window coordinates) are shown; null shows the whole window. The
// window takes the region.
int SetWindowRgn(HWND hwnd, HRGN region, bool redraw);
// Copies the window's shape into `region`; ERROR when it has none.
int GetWindowRgn(HWND hwnd, HRGN region);

// Paints the window and its visible children now (frame, background, content: children after their parent) and
// returns a copy of the window's pixels, outside its shape clear. Called on the window's thread; null for a window
// of no size.
HBITMAP RenderWindow(HWND hwnd);
// The same, written to a PNG file.
bool RenderWindowToPng(HWND hwnd, const std::filesystem::path& path);

}  // namespace plat
