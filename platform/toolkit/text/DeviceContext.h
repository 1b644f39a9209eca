#pragma once

#include <string_view>

#include "platform/toolkit/text/TextMeasure.h"

namespace plat {

struct HDC__;
using HDC = HDC__*;

constexpr int BITSPIXEL = 12;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

// A device context for measuring text: it holds the selected font (the window's WM_GETFONT font, else the message
// font). Drawing comes later. Belongs to the thread that got it.
HDC GetDC(HWND hwnd);
bool ReleaseDC(HWND hwnd, HDC dc);
// Selects a font; returns the previous one.
HFONT SelectFont(HDC dc, HFONT font);
bool GetTextExtentPoint32(HDC dc, std::wstring_view text, SIZE* size);
bool GetTextMetrics(HDC dc, TEXTMETRIC* metrics);
// 96 DPI and 32 bits per pixel, the headless screen's.
int GetDeviceCaps(HDC dc, int index);

}  // namespace plat
