#pragma once

// What a device context holds, shared by the drawing calls of the layer and the window system that makes window
// device contexts.

#include <memory>
#include <optional>
#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/RegionData.h"

namespace plat::detail {

struct DcAttributes {
    HBRUSH brush = GetStockBrush(WHITE_BRUSH);
    HPEN pen = GetStockPen(BLACK_PEN);
    HFONT font = nullptr;
    HBITMAP bitmap = nullptr;
    COLORREF textColour = RGB(0, 0, 0);
    COLORREF backgroundColour = RGB(255, 255, 255);
    int backgroundMode = OPAQUE;
    int stretchMode = BLACKONWHITE;
    POINT position;
    POINT viewportOrigin;
    std::optional<RegionData> clip;  // device coordinates
};

}  // namespace plat::detail

namespace plat {

struct HDC__ {
    // A window device context draws on its top-level window's surface and keeps it alive while it exists.
    std::shared_ptr<BitmapObject> windowSurface;
    // The bitmap a memory device context starts with.
    BitmapObject defaultBitmap{1, 1, {0xFFFFFFFF}};
    // Where device (0, 0) lies on the target: the client area's corner for a window device context.
    POINT deviceOrigin;
    // What the window system lets the context reach (the visible client area, the update region), in device
    // coordinates; none for a memory device context.
    std::optional<detail::RegionData> systemClip;
    detail::DcAttributes current;
    std::vector<detail::DcAttributes> saved;

    BitmapObject& Target() { return windowSurface ? *windowSurface : current.bitmap ? *current.bitmap : defaultBitmap; }
};

}  // namespace plat

namespace plat::detail {

// A window device context on `surface`, whose device (0, 0) lies at `origin`, limited to `visible` (device
// coordinates); freed with DeleteDC.
HDC CreateWindowDc(std::shared_ptr<BitmapObject> surface, POINT origin, RegionData visible, HFONT font);
// The region (device coordinates) the context may draw in, or none for all of the target.
std::optional<RegionData> EffectiveClip(HDC dc);

}  // namespace plat::detail
