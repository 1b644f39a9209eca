/*
 * Gives a layered top-level window its place and its pixels in one call. UpdateLayeredWindow
 * checks its arguments, then has Place move and size the window and SetPixels redraw its surface;
 * either step is skipped when its arguments are null.
 */
#include "platform/ui/LayeredWindow.h"

#include <algorithm>

#include "platform/gdi/DcState.h"
#include "platform/kernel/Thread.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowSurface.h"

namespace plat {
namespace {

bool IsLayeredTopLevel(HWND hwnd) {
    std::lock_guard lock(detail::KernelMutex());
    auto window = detail::FindWindow(hwnd);
    return window && !window->parent && (window->exStyle & WS_EX_LAYERED);
}

// A null position or size becomes a flag that keeps the current one, so the zeros passed in its
// stead have no effect.
void Place(HWND hwnd, const POINT* position, const SIZE* size) {
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    flags |= position ? 0 : SWP_NOMOVE;
    flags |= size ? 0 : SWP_NOSIZE;
    const POINT at = position ? *position : POINT{};
    const SIZE extent = size ? *size : SIZE{};
    SetWindowPos(hwnd, nullptr, at.x, at.y, extent.cx, extent.cy, flags);
}

// The new pixels replace the old ones whole, their transparent parts too.
void SetPixels(HWND hwnd, HDC source, POINT from, const BLENDFUNCTION& blend) {
    HDC target = nullptr;
    {
        // The lock covers finding the window and its device context; the drawing runs without it.
        std::lock_guard lock(detail::KernelMutex());
        auto window = detail::FindWindow(hwnd);
        if (!window) {
            return;
        }
        target = detail::ShownSurfaceDc(*window);
    }
    BitmapObject& surface = *target->windowSurface;
    // Blending onto zeros leaves just the weighted source. Over the old pixels, these would show
    // through wherever the source is transparent.
    std::fill_n(surface.PixelData(), std::size_t(surface.width) * std::size_t(surface.height), 0u);
    AlphaBlend(target, 0, 0, surface.width, surface.height, source, from.x, from.y, surface.width, surface.height,
               blend);
    detail::ReleaseWindowDc(hwnd, target);
}

}  // namespace

bool UpdateLayeredWindow(HWND hwnd, HDC, const POINT* position, const SIZE* size, HDC source, const POINT* sourcePoint,
                         COLORREF, const BLENDFUNCTION* blend, DWORD flags) {
    if (flags != ULW_ALPHA || !blend || !IsLayeredTopLevel(hwnd)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // Placed first, so that the pixels are drawn at the window's new size.
    if (position || size) {
        Place(hwnd, position, size);
    }
    if (source) {
        SetPixels(hwnd, source, sourcePoint ? *sourcePoint : POINT{}, *blend);
    }
    return true;
}

}  // namespace plat
