/*
 * Paints a window tree at once, without waiting for the message queue, and copies the result into
 * a bitmap. The visible windows are listed first, then each draws its frame and its content in
 * that order, and last the pixels are taken from the window's surface. Messages are sent without
 * the kernel mutex, which is held only to look up the surface.
 */
#include "platform/ui/Painting.h"

#include <memory>
#include <vector>

#include "platform/gdi/AlphaPixels.h"
#include "platform/gdi/Blit.h"
#include "platform/gdi/DcState.h"
#include "platform/gdi/PngEncoder.h"
#include "platform/system/Files.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowSurface.h"
#include "platform/ui/WindowTree.h"

namespace plat {
namespace {

// The window and its visible descendants, each parent before its children and siblings from the bottom up.
void PaintOrder(HWND hwnd, std::vector<HWND>& order) {
    if (!IsWindowVisible(hwnd)) {
        return;
    }
    order.push_back(hwnd);
    std::vector<HWND> children;
    for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    // GetWindow goes from the topmost sibling down, so the list is walked backwards and the
    // topmost is painted last.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        PaintOrder(*it, order);
    }
}

}  // namespace

HBITMAP RenderWindow(HWND hwnd) {
    std::vector<HWND> order;
    PaintOrder(hwnd, order);
    for (HWND each : order) {
        SendMessage(each, WM_NCPAINT, 1, 0);
        // UpdateWindow sends nothing without an update region, so the whole client area is
        // invalidated first.
        InvalidateRect(each, nullptr, true);
        UpdateWindow(each);
    }
    RECT rect;
    if (!GetWindowRect(hwnd, &rect)) {
        return nullptr;
    }
    std::unique_ptr<BitmapObject> copy(detail::NewBitmap(rect.right - rect.left, rect.bottom - rect.top));
    if (!copy) {
        return nullptr;
    }
    HDC source;
    {
        std::lock_guard lock(detail::KernelMutex());
        auto window = detail::FindWindow(hwnd);
        // Looked up again because the painting above ran window procedures, which may have
        // destroyed the window.
        if (!window) {
            return nullptr;
        }
        source = detail::ShownSurfaceDc(*window);
    }
    // Only what the screen would show of the window is copied; the rest stays clear.
    HDC target = CreateCompatibleDC(nullptr);
    SelectObject(target, copy.get());
    target->current.clip = source->systemClip;
    BitBlt(target, 0, 0, copy->width, copy->height, source, 0, 0, SRCCOPY);
    DeleteDC(target);
    DeleteDC(source);
    // The surface holds colours multiplied by their alpha; PNG wants them straight.
    Unpremultiply(copy->pixels);
    return copy.release();
}

bool RenderWindowToPng(HWND hwnd, const std::filesystem::path& path) {
    const std::unique_ptr<BitmapObject> bitmap(RenderWindow(hwnd));
    if (!bitmap) {
        return false;
    }
    const std::string png = EncodePng(*bitmap);
    // An empty encoding counts as failure, and the file is then not touched.
    return !png.empty() && WriteFileAtomically(path, png);
}

}  // namespace plat
