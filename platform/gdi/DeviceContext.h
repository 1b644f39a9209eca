#pragma once

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Region.h"

namespace plat {

// A memory device context: it draws on the bitmap selected into it (a 1 × 1 bitmap at first). Window device
// contexts come from the window system (GetDC, BeginPaint). A device context belongs to the thread that got it.
HDC CreateCompatibleDC(HDC dc);
bool DeleteDC(HDC dc);

// Each returns the object selected before; null for a null device context. Only a memory device context takes a
// bitmap, and only one whose pixels fill its size.
HBITMAP SelectObject(HDC dc, HBITMAP bitmap);
HBRUSH SelectObject(HDC dc, HBRUSH brush);
HPEN SelectObject(HDC dc, HPEN pen);
HFONT SelectObject(HDC dc, HFONT font);
HFONT SelectFont(HDC dc, HFONT font);
// The font selected, null while none is (the toolkit then measures with the message font).
HFONT GetCurrentFont(HDC dc);

// Saves the selected objects, colours, modes, origin and clip; RestoreDC with a negative level counts back from
// the latest save, with a positive one restores that save. SaveDC returns the new level, 0 on failure.
int SaveDC(HDC dc);
bool RestoreDC(HDC dc, int level);

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr int BLACKONWHITE = 1;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;

COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF colour);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
bool SetViewportOrgEx(HDC dc, int x, int y, POINT* previous);
bool OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* previous);

// Clipping: the region is in device coordinates and is copied (null removes the clip); rectangles are logical.
int SelectClipRgn(HDC dc, HRGN region);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
// The logical bounds of what may be drawn; the kind of the clip region.
int GetClipBox(HDC dc, RECT* box);

constexpr int BITSPIXEL = 12;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
// 96 DPI and 32 bits per pixel, the headless screen's.
int GetDeviceCaps(HDC dc, int index);

}  // namespace plat
