#pragma once

// Where the parts of a scroll bar lie and which position a place of its thumb stands for. Pure geometry: the bar's
// state is passed in.

#include "platform/ui/Messages.h"

namespace plat::detail {

enum class ScrollPart { Outside, LineUp, PageUp, Thumb, PageDown, LineDown };

struct ScrollState {
    int min = 0;
    int max = 0;
    int page = 0;
    int pos = 0;
    int trackPos = 0;
    bool tracking = false;                     // the thumb is being dragged; it is drawn at trackPos
    bool disableNoScroll = false;              // shown, disabled, when the range is not more than a page
    ScrollPart pressed = ScrollPart::Outside;  // held down by the mouse, drawn pushed
};

// The last position, the one that shows the range's end at the page's end.
int MaxScrollPos(const ScrollState& state);
// Whether the range is more than a page, so that there is something to scroll.
bool Scrollable(const ScrollState& state);

struct ScrollLayout {
    RECT bar;
    bool vertical = true;
    RECT lineUp;    // the arrow at the top or left
    RECT lineDown;  // the arrow at the bottom or right
    RECT thumb;     // empty when there is none (nothing to scroll, or no room)
};

ScrollLayout LayOutScrollBar(const RECT& bar, bool vertical, const ScrollState& state);
ScrollPart ScrollPartAt(const ScrollLayout& layout, POINT point);
// The position the thumb stands for when its leading edge is at `edge` (along the bar, in the bar's coordinates).
int PositionAtThumb(const ScrollLayout& layout, const ScrollState& state, LONG edge);
// The coordinate along the bar: y for a vertical one, x for a horizontal one.
LONG Along(const ScrollLayout& layout, POINT point);

}  // namespace plat::detail
