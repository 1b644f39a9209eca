#pragma once

#include <array>
#include <optional>

#include "platform/ui/Messages.h"

// The five panes of the main window's status bar, in the order they are kept.
enum StatusPaneIndex {
    STATUS_PANE_STATUS = 0,
    STATUS_PANE_NOTIFICATIONS = 1,
    STATUS_PANE_CONNECTION = 2,
    STATUS_PANE_MAINTENANCE = 3,
    STATUS_PANE_EMERGENCY = 4,
};

namespace shell {

constexpr int kStatusPaneCount = 5;
// Between the pieces of a pane, and between a pane and its neighbours.
constexpr int kPaneSpacing = 3;

// What a pane holds as the layout sees it: the sizes of its icon, its drop-down mark (0 when it has none or no
// click handler) and its text, and its state.
struct PaneExtent {
    plat::SIZE icon{};
    plat::SIZE mark{};
    plat::SIZE text{};
    bool visible = true;
    bool enabled = true;
    bool clickable = false;
};

// Where a pane's pieces go, in the bar's client coordinates; a piece the pane lacks stays empty.
struct PaneRects {
    plat::RECT icon{};
    plat::RECT mark{};
    plat::RECT text{};
    plat::RECT whole{};
};

using BarPanes = std::array<PaneExtent, kStatusPaneCount>;

struct BarLayout {
    std::array<PaneRects, kStatusPaneCount> panes{};
    // The right edge of the space the right-aligned panes 3, 4 and 2 leave.
    plat::LONG freeRight = 0;
};

// A click on a pane that has a handler: the pane, and the point where its menu opens (client coordinates).
struct PaneClick {
    int pane;
    plat::POINT point;
};

// The pieces of one pane laid out from the part's left edge, each 3 pixels after the one before, centred in the
// part's height; right-aligned, the pane ends 3 pixels before the part's right edge.
PaneRects LayoutPane(const PaneExtent& pane, bool iconsFirst, bool rightAligned, const plat::RECT& part);

// Every visible pane, as the bar paints them: panes 3, 4 and 2 right-aligned from the usable right edge (the
// client width less room for the size grip), each left of the one before, pane 0 at the left and pane 1 right
// of it, against pane 2; pane 0's text stops 3 pixels before pane 1, or at the free right edge.
BarLayout LayoutBar(const BarPanes& panes, const plat::RECT& part, plat::LONG clientWidth);

// The pane a click at `point` reaches: pane 4, then pane 1 when enabled, then pane 0 unless it is disabled; a pane
// without a handler lets the click go on to the next.
std::optional<PaneClick> HitPane(const BarPanes& panes, const BarLayout& layout, plat::POINT point);

// The in-place edit box over pane 0's text, widened by the box's borders (left, top, right, bottom), reaching 3
// pixels before pane 1's text or past the free right edge by the right border.
plat::RECT EditRect(const BarPanes& panes, const BarLayout& layout, const plat::RECT& borders);

}  // namespace shell
