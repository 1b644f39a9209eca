/*
 * Computes where the panes of the status bar and their pieces go, which pane a click reaches and
 * where the edit box fits. It is plain arithmetic on sizes and rectangles, with no window and no
 * state kept between calls. LayoutBar() places the panes through LayoutPane(), and its result goes
 * to HitPane() and EditRect(), which need the same extents the layout was made from. An absent
 * icon or mark is an empty rectangle throughout.
 */
#include "ui/shell/status/StatusBarLayout.h"

#include <algorithm>

#include "platform/gdi/Rectangles.h"

using namespace plat;

namespace shell {
namespace {

// The horizontal offset of a menu from the piece it opens at.
constexpr int kMenuOffset = 6;

// The next piece of `size` at x + 3, centred in the part; x moves past it.
RECT Place(SIZE size, LONG& x, const RECT& part) {
    // With x = 10, a 16 x 16 piece and a part from 0 to 20 in height, the piece spans 13 to 29
    // across and 2 to 18 down, and x becomes 29, the piece's right edge.
    const LONG top = part.top + (part.bottom - part.top - size.cy) / 2;
    const RECT rect{x + kPaneSpacing, top, x + kPaneSpacing + size.cx, top + size.cy};
    x += size.cx + kPaneSpacing;
    return rect;
}

RECT PlaceText(SIZE size, LONG& x, const RECT& part) {
    // The extra 1 lifts the text by a pixel when the spare height is even: 14 high in a part of 20
    // gives a top of 2 instead of 3. With odd spare height the result is the same as in Place().
    const LONG top = part.top + (part.bottom - part.top - size.cy - 1) / 2;
    const RECT rect{x + kPaneSpacing, top, x + kPaneSpacing + size.cx, top + size.cy};
    x += size.cx + kPaneSpacing;
    return rect;
}

void PlaceIcons(const PaneExtent& pane, PaneRects& rects, LONG& x, const RECT& part) {
    // A piece without width takes no spacing either, so the next one moves up into its place.
    if (pane.icon.cx > 0) {
        rects.icon = Place(pane.icon, x, part);
    }
    if (pane.clickable && pane.mark.cx > 0) {
        rects.mark = Place(pane.mark, x, part);
    }
}

// The smallest rectangle from the part's left + 3 to x that holds every piece vertically.
RECT Whole(const PaneRects& rects, LONG left, LONG x) {
    RECT whole{left, rects.text.top, x, rects.text.bottom};
    for (const RECT* piece : {&rects.icon, &rects.mark}) {
        // An absent piece has zero coordinates, which would pull the top of the whole up to 0.
        if (!IsRectEmpty(piece)) {
            whole.top = std::min(whole.top, piece->top);
            whole.bottom = std::max(whole.bottom, piece->bottom);
        }
    }
    return whole;
}

// The text and the whole are always placed, even with no width; an icon or a mark only when the pane has one.
void Shift(PaneRects& rects, LONG dx) {
    for (RECT* piece : {&rects.icon, &rects.mark}) {
        if (!IsRectEmpty(piece)) {
            OffsetRect(piece, dx, 0);
        }
    }
    OffsetRect(&rects.text, dx, 0);
    OffsetRect(&rects.whole, dx, 0);
}

bool Inside(const RECT& rect, POINT point) {
    return PtInRect(&rect, point);
}

}  // namespace

PaneRects LayoutPane(const PaneExtent& pane, bool iconsFirst, bool rightAligned, const RECT& part) {
    PaneRects rects;
    LONG x = part.left;
    if (iconsFirst) {
        PlaceIcons(pane, rects, x, part);
        rects.text = PlaceText(pane.text, x, part);
    } else {
        rects.text = PlaceText(pane.text, x, part);
        PlaceIcons(pane, rects, x, part);
    }
    rects.whole = Whole(rects, part.left + kPaneSpacing, x);
    if (rightAligned) {
        // The pane is first laid out from the left to learn its width, then moved as one. If x
        // ends at 80 in a part from 0 to 200, the shift is 117 and the pane ends at 197.
        Shift(rects, part.right - kPaneSpacing - x);
    }
    return rects;
}

BarLayout LayoutBar(const BarPanes& panes, const RECT& part, LONG clientWidth) {
    BarLayout layout;
    RECT free = part;
    // Room for the size grip is a square of the part's height: a client width of 400 and a height
    // of 20 leave 380. The part's own right edge is not used.
    free.right = clientWidth - (part.bottom - part.top);
    struct Step {
        int pane;
        bool iconsFirst;
    };
    // The order decides the places, maintenance being rightmost. Each visible pane lowers
    // free.right to its own left edge, so a pane starting at 337 makes the next one end at 334; a
    // hidden pane takes no room.
    for (const Step step : {Step{STATUS_PANE_MAINTENANCE, false}, Step{STATUS_PANE_EMERGENCY, true},
                            Step{STATUS_PANE_CONNECTION, false}}) {
        if (panes[step.pane].visible) {
            layout.panes[step.pane] = LayoutPane(panes[step.pane], step.iconsFirst, true, free);
            free.right = layout.panes[step.pane].whole.left;
        }
    }
    layout.freeRight = free.right;
    PaneRects& status = layout.panes[STATUS_PANE_STATUS];
    const bool notifications = panes[STATUS_PANE_NOTIFICATIONS].visible;
    if (notifications) {
        // This pane does not lower free.right; pane 0 is kept clear of it by the clip below.
        layout.panes[STATUS_PANE_NOTIFICATIONS] = LayoutPane(panes[STATUS_PANE_NOTIFICATIONS], false, true, free);
    }
    if (panes[STATUS_PANE_STATUS].visible) {
        status = LayoutPane(panes[STATUS_PANE_STATUS], true, false, free);
        const LONG clip =
            notifications ? layout.panes[STATUS_PANE_NOTIFICATIONS].whole.left - kPaneSpacing : layout.freeRight;
        // The lower bound keeps the width from going negative: a text from 22 to 150 is cut to 100
        // by a clip of 100, but a clip of 10 leaves it empty at 22.
        status.text.right = std::max(status.text.left, std::min(status.text.right, clip));
        // The whole was computed from the uncut text, so it is narrowed here; otherwise clicks
        // beyond the visible text would still hit pane 0.
        status.whole.right = std::max({status.text.right, status.icon.right, status.mark.right});
    }
    return layout;
}

std::optional<PaneClick> HitPane(const BarPanes& panes, const BarLayout& layout, POINT point) {
    const PaneRects& emergency = layout.panes[STATUS_PANE_EMERGENCY];
    // The enabled state is not asked for here, unlike with the two panes below.
    if (panes[STATUS_PANE_EMERGENCY].visible && panes[STATUS_PANE_EMERGENCY].clickable &&
        (Inside(emergency.whole, point) || Inside(emergency.icon, point) || Inside(emergency.text, point))) {
        return PaneClick{STATUS_PANE_EMERGENCY, {emergency.icon.left + kMenuOffset, emergency.icon.bottom}};
    }
    const PaneExtent& notificationsPane = panes[STATUS_PANE_NOTIFICATIONS];
    const PaneRects& notifications = layout.panes[STATUS_PANE_NOTIFICATIONS];
    if (notificationsPane.visible && notificationsPane.enabled && notificationsPane.clickable &&
        Inside(notifications.whole, point)) {
        return PaneClick{STATUS_PANE_NOTIFICATIONS,
                         {notifications.mark.right + kMenuOffset, notifications.whole.bottom}};
    }
    const PaneExtent& statusPane = panes[STATUS_PANE_STATUS];
    const PaneRects& status = layout.panes[STATUS_PANE_STATUS];
    if (statusPane.visible && statusPane.enabled && statusPane.clickable && Inside(status.whole, point)) {
        return PaneClick{STATUS_PANE_STATUS, {status.icon.left - kMenuOffset, status.whole.bottom}};
    }
    return std::nullopt;
}

RECT EditRect(const BarPanes& panes, const BarLayout& layout, const RECT& borders) {
    const RECT& text = layout.panes[STATUS_PANE_STATUS].text;
    const LONG right = panes[STATUS_PANE_NOTIFICATIONS].visible
                           ? layout.panes[STATUS_PANE_NOTIFICATIONS].text.left - kPaneSpacing
                           : layout.freeRight + borders.right;
    // The right edge ignores the text's own width, so the box has room for a longer message. A
    // text at (30, 4, 120, 17) with borders of 2, pane 1 hidden and freeRight 300 gives (27, 2,
    // 302, 20).
    return {text.left - borders.left - 1, text.top - borders.top, right, text.bottom + borders.bottom + 1};
}

}  // namespace shell
