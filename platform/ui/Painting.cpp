/*
 * Gives out device contexts for windows and keeps their shapes. A paint cycle takes the update
 * region out of the window, limits the context to it and has the background erased before the
 * caller draws; ending the cycle gives the context back. Window state is read and changed under
 * the kernel mutex, while messages and notices to the presenter go out before it is taken or after
 * it is released.
 */
#include "platform/ui/Painting.h"

#include "platform/gdi/DcState.h"
#include "platform/gdi/Rectangles.h"
#include "platform/kernel/Thread.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/PresenterLink.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowSurface.h"

namespace plat {
namespace {

// The window's own procedure answers this, so callers ask before they lock the kernel mutex.
// Without a window there is no font to ask for.
HFONT WindowFont(HWND hwnd) {
    return hwnd ? reinterpret_cast<HFONT>(SendMessage(hwnd, WM_GETFONT, 0, 0)) : nullptr;
}

}  // namespace

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
    if (!paint) {
        return nullptr;
    }
    const HFONT font = WindowFont(hwnd);
    bool erase = false;
    {
        std::lock_guard lock(detail::KernelMutex());
        auto window = detail::FindWindow(hwnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        paint->rcPaint = window->update.value_or(RECT{});
        erase = window->erase;
        // Cleared before any drawing, so whatever is invalidated during painting starts a new
        // region and brings another WM_PAINT.
        window->update.reset();
        window->erase = false;
        paint->hdc = detail::WindowDc(*window, false, font);
        paint->hdc->systemClip->Intersect(detail::RegionData(paint->rcPaint));
    }
    // fErase tells the window that its background is still to be erased.
    paint->fErase = erase && !SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0);
    return paint->hdc;
}

bool EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
    if (!paint || !paint->hdc) {
        return false;
    }
    detail::ReleaseWindowDc(hwnd, paint->hdc);
    return true;
}

HDC GetDC(HWND hwnd) {
    if (!hwnd) {
        // This context belongs to no window, so no font is asked for and no window is looked up.
        return CreateCompatibleDC(nullptr);
    }
    const HFONT font = WindowFont(hwnd);
    std::lock_guard lock(detail::KernelMutex());
    auto window = detail::FindWindow(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return detail::WindowDc(*window, false, font);
}

bool ReleaseDC(HWND hwnd, HDC dc) {
    if (!dc) {
        return false;
    }
    detail::ReleaseWindowDc(hwnd, dc);
    return true;
}

int SetWindowRgn(HWND hwnd, HRGN region, bool redraw) {
    {
        std::lock_guard lock(detail::KernelMutex());
        auto window = detail::FindWindow(hwnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        window->shape.reset();
        if (region) {
            window->shape = region->data;
        }
    }
    // Reached only once the window was found: on failure the region still belongs to the caller.
    DeleteObject(region);
    // The display shapes the window, whether or not it is painted again (a layered window is not).
    detail::NotifyWindowsChanged();
    if (redraw) {
        InvalidateRect(hwnd, nullptr, true);
    }
    return 1;
}

int GetWindowRgn(HWND hwnd, HRGN region) {
    std::lock_guard lock(detail::KernelMutex());
    auto window = detail::FindWindow(hwnd);
    if (!window || !window->shape || !region) {
        return ERROR;
    }
    // The caller gets a copy, so changing its region later does not reshape the window.
    region->data = *window->shape;
    return region->data.Kind();
}

}  // namespace plat
