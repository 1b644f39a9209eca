/*
 * Keeps the range, page and position of a window's two frame bars and makes the bars' visibility
 * follow them. Setting values first brings them into a consistent state under the kernel mutex,
 * then, with the mutex released, either changes the window's style and frame or just repaints the
 * bars. The two style bits are the record of which bars are shown.
 */
#include "platform/ui/ScrollBar.h"

#include <algorithm>

#include "platform/kernel/Thread.h"
#include "platform/ui/ScrollBarFrame.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"

namespace plat {
namespace {

constexpr DWORD StyleOfBar(int bar) {
    return bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
}

// Besides reporting the error, this guards the callers that use the bar as an index into the
// window's scroll states.
bool KnownBar(int bar) {
    if (bar == SB_HORZ || bar == SB_VERT) {
        return true;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
}

void Apply(detail::ScrollState& state, const SCROLLINFO& info) {
    if (info.fMask & SIF_RANGE) {
        state.min = info.nMin;
        state.max = info.nMax;
    }
    if (info.fMask & SIF_PAGE) {
        state.page = static_cast<int>(std::min<UINT>(info.nPage, 0x7FFFFFFF));
    }
    if (info.fMask & SIF_POS) {
        state.pos = info.nPos;
    }
    // Taken from each call anew, whatever else the mask names: a call without the flag ends the
    // effect of an earlier one.
    state.disableNoScroll = (info.fMask & SIF_DISABLENOSCROLL) != 0;
    // Wider than int, because a range from 0 to 0x7FFFFFFF holds one value more than an int can.
    const long long range = static_cast<long long>(state.max) - state.min + 1;
    // The page is limited before the position, whose upper end depends on it. With a range of 0 to
    // 99, a page of 500 becomes 100; with a page of 10, position 95 becomes 90.
    state.page = static_cast<int>(std::clamp<long long>(state.page, 0, std::max(range, 0LL)));
    state.pos = std::clamp(state.pos, state.min, detail::MaxScrollPos(state));
}

}  // namespace

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, bool redraw) {
    if (!info || !KnownBar(bar)) {
        return 0;
    }
    int pos = 0;
    bool show = false;
    bool shown = false;
    bool onScreen = false;
    {
        std::lock_guard lock(detail::KernelMutex());
        auto window = detail::FindWindow(hwnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        auto& state = window->scroll[static_cast<std::size_t>(bar)];
        Apply(state, *info);
        pos = state.pos;
        show = detail::Scrollable(state) || state.disableNoScroll;
        shown = (window->style & StyleOfBar(bar)) != 0;
        onScreen = detail::IsShown(*window);
    }
    // A change of visibility is carried out even when `redraw` is false. ShowScrollBar paints the
    // bars itself, so they are repainted here only when visibility stays the same.
    if (show != shown) {
        ShowScrollBar(hwnd, bar, show);
    } else if (redraw && shown && onScreen) {
        detail::PaintScrollBars(hwnd);
    }
    return pos;
}

bool GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info) {
    if (!info || !KnownBar(bar)) {
        return false;
    }
    std::lock_guard lock(detail::KernelMutex());
    auto window = detail::FindWindow(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    const auto& state = window->scroll[static_cast<std::size_t>(bar)];
    if (info->fMask & SIF_RANGE) {
        info->nMin = state.min;
        info->nMax = state.max;
    }
    if (info->fMask & SIF_PAGE) {
        info->nPage = static_cast<UINT>(state.page);
    }
    if (info->fMask & SIF_POS) {
        info->nPos = state.pos;
    }
    if (info->fMask & SIF_TRACKPOS) {
        // While the thumb is dragged its place may differ from the position, which changes only
        // when the window sets it.
        info->nTrackPos = state.tracking ? state.trackPos : state.pos;
    }
    return true;
}

bool ShowScrollBar(HWND hwnd, int bar, bool show) {
    if (!KnownBar(bar)) {
        return false;
    }
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    const auto style = static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE));
    const DWORD changed = show ? style | StyleOfBar(bar) : style & ~StyleOfBar(bar);
    if (changed != style) {
        SetWindowLongPtr(hwnd, GWL_STYLE, static_cast<LONG_PTR>(changed));
        // A new style bit alone does not lay out the frame again; SWP_FRAMECHANGED does, while the
        // other flags keep place, size, order and activation.
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // A window that is not on screen gets its bars drawn when it appears.
    if (show && IsWindowVisible(hwnd)) {
        detail::PaintScrollBars(hwnd);
    }
    return true;
}

}  // namespace plat
