/*
 * Keeps the state that drawing reads from a device context. Setters exchange a field of the
 * current attributes and hand back the old value, while SaveDC and RestoreDC copy those attributes
 * as a whole. The clip calls work in device coordinates and combine the context's own clip with
 * the limit set by the window system, which a caller can narrow but not widen.
 */
#include "platform/gdi/DeviceContext.h"

#include <utility>

#include "platform/gdi/DcState.h"

namespace plat {
namespace {

// A null context gives a null handle or 0. The colour setters test the context themselves, because
// 0 is a valid colour (black) and their failure value is CLR_INVALID.
template <typename T>
T Swap(HDC dc, T detail::DcAttributes::*member, T value) {
    if (!dc) {
        return T{};
    }
    return std::exchange(dc->current.*member, value);
}

// A logical rectangle in device coordinates.
RECT ToDevice(HDC dc, int left, int top, int right, int bottom) {
    const POINT origin = dc->current.viewportOrigin;
    return {left + origin.x, top + origin.y, right + origin.x, bottom + origin.y};
}

// The clip as drawing sees it, so that further clipping starts from what is reachable now.
detail::RegionData ReachableClip(HDC dc) {
    if (auto clip = detail::EffectiveClip(dc)) {
        return *clip;
    }
    const BitmapObject& target = dc->Target();
    // Without a clip the whole target is reachable, expressed relative to the device origin: a 100
    // × 50 target with its origin at (10, 20) gives (−10, −20, 90, 30).
    return detail::RegionData(RECT{-dc->deviceOrigin.x, -dc->deviceOrigin.y, target.width - dc->deviceOrigin.x,
                                   target.height - dc->deviceOrigin.y});
}

}  // namespace

namespace detail {

HDC CreateWindowDc(std::shared_ptr<BitmapObject> surface, POINT origin, RegionData visible, HFONT font) {
    auto* dc = new HDC__;
    dc->windowSurface = std::move(surface);
    dc->deviceOrigin = origin;
    dc->systemClip = std::move(visible);
    dc->current.font = font;
    return dc;
}

std::optional<RegionData> EffectiveClip(HDC dc) {
    if (!dc->systemClip) {
        return dc->current.clip;
    }
    // A copy, so that the intersection leaves the window system's own limit unchanged.
    RegionData clip = *dc->systemClip;
    if (dc->current.clip) {
        clip.Intersect(*dc->current.clip);
    }
    return clip;
}

}  // namespace detail

HDC CreateCompatibleDC(HDC) {
    return new HDC__;
}

bool DeleteDC(HDC dc) {
    delete dc;
    return dc != nullptr;
}

HBITMAP SelectObject(HDC dc, HBITMAP bitmap) {
    // Drawing reaches the pixels through the size: a bitmap whose pixels do not fill it is refused.
    if (!dc || dc->windowSurface || !bitmap || bitmap->width <= 0 || bitmap->height <= 0 ||
        bitmap->pixels.size() != std::size_t(bitmap->width) * std::size_t(bitmap->height)) {
        return nullptr;
    }
    const HBITMAP previous = std::exchange(dc->current.bitmap, bitmap);
    // The first selection returns the bitmap inside the context itself. It can be selected back
    // like any other, but it ceases to exist with the context.
    return previous ? previous : &dc->defaultBitmap;
}

HBRUSH SelectObject(HDC dc, HBRUSH brush) {
    return Swap(dc, &detail::DcAttributes::brush, brush);
}

HPEN SelectObject(HDC dc, HPEN pen) {
    return Swap(dc, &detail::DcAttributes::pen, pen);
}

HFONT SelectObject(HDC dc, HFONT font) {
    return Swap(dc, &detail::DcAttributes::font, font);
}

HFONT SelectFont(HDC dc, HFONT font) {
    return SelectObject(dc, font);
}

HFONT GetCurrentFont(HDC dc) {
    return dc ? dc->current.font : nullptr;
}

int SaveDC(HDC dc) {
    if (!dc) {
        return 0;
    }
    // The target surface, device origin and system clip are not part of the attributes, so a
    // restore leaves them alone.
    dc->saved.push_back(dc->current);
    return static_cast<int>(dc->saved.size());
}

bool RestoreDC(HDC dc, int level) {
    if (!dc || level == 0) {
        return false;
    }
    const int count = static_cast<int>(dc->saved.size());
    // With three saves, −1 gives index 2, the latest, and level 1 gives index 0, the oldest.
    const int index = level < 0 ? count + level : level - 1;
    if (index < 0 || index >= count) {
        return false;
    }
    dc->current = dc->saved[index];
    // Drops the restored level and all later ones, so each save can be restored once.
    dc->saved.resize(index);
    return true;
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
    return dc ? Swap(dc, &detail::DcAttributes::textColour, colour) : CLR_INVALID;
}

COLORREF GetTextColor(HDC dc) {
    return dc ? dc->current.textColour : CLR_INVALID;
}

COLORREF SetBkColor(HDC dc, COLORREF colour) {
    return dc ? Swap(dc, &detail::DcAttributes::backgroundColour, colour) : CLR_INVALID;
}

COLORREF GetBkColor(HDC dc) {
    return dc ? dc->current.backgroundColour : CLR_INVALID;
}

int SetBkMode(HDC dc, int mode) {
    // An unknown mode returns 0 and keeps the current one.
    return mode == TRANSPARENT || mode == OPAQUE ? Swap(dc, &detail::DcAttributes::backgroundMode, mode) : 0;
}

int GetBkMode(HDC dc) {
    return dc ? dc->current.backgroundMode : 0;
}

int SetStretchBltMode(HDC dc, int mode) {
    return Swap(dc, &detail::DcAttributes::stretchMode, mode);
}

bool SetViewportOrgEx(HDC dc, int x, int y, POINT* previous) {
    if (!dc) {
        return false;
    }
    const POINT old = std::exchange(dc->current.viewportOrigin, POINT{x, y});
    if (previous) {
        *previous = old;
    }
    return true;
}

bool OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* previous) {
    return dc && SetViewportOrgEx(dc, dc->current.viewportOrigin.x + dx, dc->current.viewportOrigin.y + dy, previous);
}

int SelectClipRgn(HDC dc, HRGN region) {
    if (!dc) {
        return ERROR;
    }
    dc->current.clip.reset();
    if (region) {
        dc->current.clip = region->data;
    }
    // The kind returned is that of the effective clip, so on a window it also reflects the system
    // limit and not just the region passed in.
    return GetClipBox(dc, nullptr);
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    if (!dc) {
        return ERROR;
    }
    // Starting from the reachable area gives a context without a clip something finite to cut
    // down. The result is stored in device coordinates, so a later move of the viewport origin
    // does not move the clip.
    detail::RegionData clip = ReachableClip(dc);
    // With the viewport origin at (5, 5), a logical (0, 0, 10, 10) cuts to (5, 5, 15, 15).
    clip.Intersect(detail::RegionData(ToDevice(dc, left, top, right, bottom)));
    dc->current.clip = clip;
    return clip.Kind();
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
    if (!dc) {
        return ERROR;
    }
    detail::RegionData clip = ReachableClip(dc);
    clip.Subtract(detail::RegionData(ToDevice(dc, left, top, right, bottom)));
    dc->current.clip = clip;
    return clip.Kind();
}

int GetClipBox(HDC dc, RECT* box) {
    if (!dc) {
        return ERROR;
    }
    const detail::RegionData clip = ReachableClip(dc);
    if (box) {
        RECT device = clip.Box();
        // Undoes ToDevice, as callers expect logical coordinates.
        const POINT origin = dc->current.viewportOrigin;
        *box = {device.left - origin.x, device.top - origin.y, device.right - origin.x, device.bottom - origin.y};
    }
    return clip.Kind();
}

int GetDeviceCaps(HDC, int index) {
    switch (index) {
        case BITSPIXEL:
            return 32;
        case LOGPIXELSX:
        case LOGPIXELSY:
            return 96;
        default:
            return 0;
    }
}

}  // namespace plat
