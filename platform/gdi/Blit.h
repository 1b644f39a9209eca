#pragma once

#include "platform/gdi/DeviceContext.h"

namespace plat {

constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// Copies pixels as they are (alpha included) from the source context to the destination. PATCOPY, BLACKNESS
// and WHITENESS fill the destination instead and take no source.
bool BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop);
// Scales the source rectangle to the destination rectangle: nearest pixels, or a good filter in HALFTONE mode.
bool StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop);
// Copies with the pixels of the key colour (compared on red, green and blue) left out.
bool TransparentBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                    int sourceWidth, int sourceHeight, UINT transparent);

constexpr BYTE AC_SRC_OVER = 0x00;
constexpr BYTE AC_SRC_ALPHA = 0x01;

struct BLENDFUNCTION {
    BYTE BlendOp = AC_SRC_OVER;
    BYTE BlendFlags = 0;
    BYTE SourceConstantAlpha = 255;
    BYTE AlphaFormat = 0;
};

// Blends the source over the destination: with AC_SRC_ALPHA the source is premultiplied and its alpha counts,
// else it counts as opaque; the constant alpha scales the whole source. Stretches as StretchBlt does.
bool AlphaBlend(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, BLENDFUNCTION blend);

}  // namespace plat
