/*
 * Draws an icon by copying its pixels out of the icon table, scaling them if needed and
 * alpha-blending them onto the target through a temporary memory DC. The step, brush and flags
 * parameters have no effect.
 */
#include "platform/toolkit/icons/IconDrawing.h"

#include "platform/gdi/AlphaPixels.h"
#include "platform/gdi/Blit.h"
#include "platform/toolkit/icons/SystemIconArt.h"

namespace plat {

bool DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT, HBRUSH, UINT) {
    IconPixels pixels;
    if (!dc || !GetIconPixels(icon, &pixels)) {
        return false;
    }
    // A zero dimension keeps the icon's own, so a 32 × 32 icon drawn with width 16 and height 0
    // becomes 16 × 32.
    if ((width && width != pixels.width) || (height && height != pixels.height)) {
        pixels = detail::ScaleIcon(pixels, width ? width : pixels.width, height ? height : pixels.height);
    }
    BitmapObject bitmap{pixels.width, pixels.height, std::move(pixels.argb)};
    // Icons store straight alpha, but AC_SRC_ALPHA blending expects colours already multiplied by
    // it.
    Premultiply(bitmap.pixels);
    HDC source = CreateCompatibleDC(dc);
    SelectObject(source, &bitmap);
    const bool drawn = AlphaBlend(dc, x, y, bitmap.width, bitmap.height, source, 0, 0, bitmap.width, bitmap.height,
                                  BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
    DeleteDC(source);
    return drawn;
}

bool DrawIcon(HDC dc, int x, int y, HICON icon) {
    return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
}

}  // namespace plat
