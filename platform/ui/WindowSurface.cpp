#include "platform/ui/WindowSurface.h"

#include "platform/gdi/DcState.h"
#include "platform/ui/FrameBuffer.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/PresenterLink.h"
#include "platform/ui/WindowStyles.h"

namespace plat::detail {
namespace {

// While a presenter shows the windows, a surface lies in memory that the display's server can read where it lies,
// so that showing what was drawn takes no copy.
std::shared_ptr<BitmapObject> NewSurface(LONG width, LONG height) {
    const bool sized = width >= 1 && height >= 1 && std::size_t(width) * std::size_t(height) <= kMaxBitmapPixels;
    if (sized && PresenterAttached()) {
        if (auto memory = FrameBuffer::Make(width, height)) {
            return std::make_shared<BitmapObject>(BitmapObject{width, height, {}, false, {}, std::move(memory)});
        }
    }
    HBITMAP bitmap = NewBitmap(width, height);
    // A window of no size still gets a context, which draws nowhere.
    return bitmap ? std::shared_ptr<BitmapObject>(bitmap) : std::make_shared<BitmapObject>(BitmapObject{1, 1, {0}});
}

std::shared_ptr<BitmapObject> SurfaceOf(Window& root) {
    const LONG width = root.rect.right - root.rect.left;
    const LONG height = root.rect.bottom - root.rect.top;
    if (!root.surface || root.surface->width != width || root.surface->height != height) {
        root.surface = NewSurface(width, height);
    }
    return root.surface;
}

// What of the window the screen shows, on the screen: its area within every parent's client area and every
// shape, less its visible children when it clips them (WS_CLIPCHILDREN): a window that does not paints under
// its children first, and they paint over it (a dialog's background under its group boxes).
RegionData VisibleArea(const Window& window, bool whole) {
    RegionData area(whole ? WindowRectOnScreen(window) : ClientRectOnScreen(window));
    for (auto at = FindWindow(window.hwnd); at; at = at->parent ? FindWindow(at->parent) : nullptr) {
        // A hidden child, or one in a hidden parent, shows nothing: what it draws would land on the windows the
        // screen shows in its place.
        if (at->parent && !(at->style & WS_VISIBLE)) {
            return RegionData();
        }
        if (at.get() != &window) {
            area.Intersect(RegionData(ClientRectOnScreen(*at)));
        }
        if (at->shape) {
            RegionData shape = *at->shape;
            const RECT placed = WindowRectOnScreen(*at);
            shape.Translate(placed.left, placed.top);
            area.Intersect(shape);
        }
    }
    if (!whole && (window.style & WS_CLIPCHILDREN)) {
        for (HWND child : window.children) {
            auto each = FindWindow(child);
            if (each && (each->style & WS_VISIBLE)) {
                area.Subtract(RegionData(WindowRectOnScreen(*each)));
            }
        }
    }
    return area;
}

// A context on the window's area of its top-level window's surface, reaching `visible` (on the screen).
HDC SurfaceDc(Window& window, bool whole, RegionData visible, HFONT font) {
    auto root = FindWindow(RootOf(window.hwnd));
    const RECT rootRect = WindowRectOnScreen(*root);
    const RECT area = whole ? WindowRectOnScreen(window) : ClientRectOnScreen(window);
    visible.Translate(-area.left, -area.top);
    return CreateWindowDc(SurfaceOf(*root), POINT{area.left - rootRect.left, area.top - rootRect.top},
                          std::move(visible), font);
}

}  // namespace

HDC WindowDc(Window& window, bool whole, HFONT font) {
    const bool layered = FindWindow(RootOf(window.hwnd))->exStyle & WS_EX_LAYERED;
    return SurfaceDc(window, whole, layered ? RegionData() : VisibleArea(window, whole), font);
}

HDC ShownSurfaceDc(Window& window) {
    return SurfaceDc(window, true, VisibleArea(window, true), nullptr);
}

void ReleaseWindowDc(HWND hwnd, HDC dc) {
    if (dc && dc->windowSurface && dc->systemClip && !dc->systemClip->IsEmpty()) {
        HWND root = nullptr;
        {
            std::lock_guard lock(KernelMutex());
            root = RootOf(hwnd);
        }
        RECT changed = dc->systemClip->Box();
        changed = {changed.left + dc->deviceOrigin.x, changed.top + dc->deviceOrigin.y,
                   changed.right + dc->deviceOrigin.x, changed.bottom + dc->deviceOrigin.y};
        if (root) {
            NotifySurfaceChanged(root, *dc->windowSurface, changed);
        }
    }
    DeleteDC(dc);
}

}  // namespace plat::detail
