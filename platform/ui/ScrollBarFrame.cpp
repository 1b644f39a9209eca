/*
 * Places a window's scroll bars as strips along the right and bottom of its client area, tells
 * which one a screen point is on, and paints them. ScrollBarOf turns the window's rectangles,
 * style bits and stored scroll state into a layout, and both the hit test and the painting go
 * through it, so what is drawn and what the mouse meets agree. Painting copies layouts and states
 * under the kernel lock and draws once the lock is released.
 */
#include "platform/ui/ScrollBarFrame.h"

#include <array>

#include "platform/gdi/FrameControl.h"
#include "platform/gdi/Rectangles.h"
#include "platform/gdi/Shapes.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/WindowSurface.h"

namespace plat::detail {
namespace {

// The client rectangle in window coordinates.
RECT ClientInWindow(const Window& window) {
    // Both rectangles are in screen coordinates, so shifting by the outer corner makes the client
    // relative to the window: outer left 100 and client left 104 give 4.
    const RECT outer = WindowRectOnScreen(window);
    RECT client = ClientRectOnScreen(window);
    OffsetRect(&client, -outer.left, -outer.top);
    return client;
}

UINT ArrowState(const ScrollState& state, ScrollPart part, bool enabled) {
    return (enabled ? 0 : DFCS_INACTIVE) | (state.pressed == part ? DFCS_PUSHED | DFCS_FLAT : 0);
}

void PaintBar(HDC dc, const ScrollLayout& layout, const ScrollState& state) {
    const bool enabled = Scrollable(state);
    FillRect(dc, &layout.bar, GetSysColorBrush(COLOR_SCROLLBAR));
    RECT lineUp = layout.lineUp;
    RECT lineDown = layout.lineDown;
    DrawFrameControl(
        dc, &lineUp, DFC_SCROLL,
        (layout.vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | ArrowState(state, ScrollPart::LineUp, enabled));
    DrawFrameControl(
        dc, &lineDown, DFC_SCROLL,
        (layout.vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | ArrowState(state, ScrollPart::LineDown, enabled));
    // The thumb is empty on a disabled bar or one without room, which leaves just the track and
    // the arrows.
    if (!IsRectEmpty(&layout.thumb)) {
        RECT thumb = layout.thumb;
        FillRect(dc, &thumb, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
    }
}

}  // namespace

// The strips lie just outside the client: a client right edge of 300 puts a 17 wide vertical bar
// at 300 to 317. `bar` also indexes the window's scroll states, so it must be SB_HORZ or SB_VERT.
ScrollLayout ScrollBarOf(const Window& window, int bar) {
    const RECT client = ClientInWindow(window);
    const bool vertical = bar == SB_VERT;
    RECT rect{};
    if (vertical && (window.style & WS_VSCROLL)) {
        rect = {client.right, client.top, client.right + GetSystemMetrics(SM_CXVSCROLL), client.bottom};
    } else if (!vertical && (window.style & WS_HSCROLL)) {
        rect = {client.left, client.bottom, client.right, client.bottom + GetSystemMetrics(SM_CYHSCROLL)};
    }
    return LayOutScrollBar(rect, vertical, window.scroll[static_cast<std::size_t>(bar)]);
}

WORD ScrollBarHit(const Window& window, POINT screen) {
    const RECT outer = WindowRectOnScreen(window);
    const POINT point{screen.x - outer.left, screen.y - outer.top};
    for (const int bar : {SB_VERT, SB_HORZ}) {
        const ScrollLayout layout = ScrollBarOf(window, bar);
        // The corner between two shown bars is in neither rectangle, so a point there gives 0.
        if (PtInRect(&layout.bar, point)) {
            return bar == SB_VERT ? HTVSCROLL : HTHSCROLL;
        }
    }
    return 0;
}

void PaintScrollBars(HWND hwnd) {
    HDC dc = nullptr;
    std::array<ScrollLayout, 2> bars;
    std::array<ScrollState, 2> states;
    {
        std::lock_guard lock(KernelMutex());
        auto window = FindWindow(hwnd);
        // Leaves before a DC is taken, so there is nothing to release on this path.
        if (!window || !(window->style & (WS_VSCROLL | WS_HSCROLL))) {
            return;
        }
        for (const int bar : {SB_HORZ, SB_VERT}) {
            bars[bar] = ScrollBarOf(*window, bar);
            states[bar] = window->scroll[static_cast<std::size_t>(bar)];
        }
        dc = WindowDc(*window, true, nullptr);
    }
    for (const int bar : {SB_HORZ, SB_VERT}) {
        if (!IsRectEmpty(&bars[bar].bar)) {
            PaintBar(dc, bars[bar], states[bar]);
        }
    }
    if (!IsRectEmpty(&bars[SB_HORZ].bar) && !IsRectEmpty(&bars[SB_VERT].bar)) {
        // The corner takes its x range from the vertical bar and its y range from the horizontal
        // one.
        const RECT corner{bars[SB_VERT].bar.left, bars[SB_HORZ].bar.top, bars[SB_VERT].bar.right,
                          bars[SB_HORZ].bar.bottom};
        FillRect(dc, &corner, GetSysColorBrush(COLOR_BTNFACE));
    }
    ReleaseWindowDc(hwnd, dc);
}

}  // namespace plat::detail
