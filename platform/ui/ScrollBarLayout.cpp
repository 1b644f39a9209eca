/*
 * Computes where the arrows, track and thumb of a scroll bar lie, and converts between scroll
 * positions and thumb places in both directions. LayOutScrollBar goes from state to rectangles,
 * ScrollPartAt from a point to a part, and PositionAtThumb from a thumb edge back to a position.
 * Laying out and converting back share TrackOf, so a dragged thumb is measured on the same track
 * it is drawn on. No state is kept between calls.
 */
#include "platform/ui/ScrollBarLayout.h"

#include <algorithm>
#include <cstdint>

#include "platform/gdi/Rectangles.h"

namespace plat::detail {
namespace {

// A thumb is never drawn shorter than this, however large the range against the page.
constexpr LONG kMinThumb = 8;

LONG Start(const ScrollLayout& layout) {
    return layout.vertical ? layout.bar.top : layout.bar.left;
}

LONG End(const ScrollLayout& layout) {
    return layout.vertical ? layout.bar.bottom : layout.bar.right;
}

LONG Thickness(const ScrollLayout& layout) {
    return layout.vertical ? layout.bar.right - layout.bar.left : layout.bar.bottom - layout.bar.top;
}

// The part of the bar between `from` and `to` along it, full across.
RECT Span(const ScrollLayout& layout, LONG from, LONG to) {
    const RECT& bar = layout.bar;
    return layout.vertical ? RECT{bar.left, from, bar.right, to} : RECT{from, bar.top, to, bar.bottom};
}

// The track between the arrows, along the bar.
struct Track {
    LONG start;
    LONG length;
    LONG thumb;  // the thumb's length, 0 without one
};

Track TrackOf(const ScrollLayout& layout, const ScrollState& state) {
    // Arrows are square until the bar is too short for two of them, then each takes half: a bar 17
    // thick and 20 long gets arrows of 10 and a track of 0.
    const LONG arrow = std::min(Thickness(layout), (End(layout) - Start(layout)) / 2);
    Track track{Start(layout) + arrow, std::max<LONG>(0, End(layout) - Start(layout) - 2 * arrow), 0};
    if (!Scrollable(state)) {
        return track;
    }
    // Counted in 64 bits, as the span of two ints can exceed an int.
    const std::int64_t range = static_cast<std::int64_t>(state.max) - state.min + 1;
    // The thumb takes the page's share of the track: a track of 166, range 0 to 99 and page 10
    // give 166 * 10 / 100 = 16. Without a page it is square.
    const LONG thumb =
        state.page ? std::max(kMinThumb, static_cast<LONG>(track.length * state.page / range)) : Thickness(layout);
    track.thumb = thumb <= track.length ? thumb : 0;
    return track;
}

}  // namespace

// For 0 to 99 with page 10 this is 90, where the page shows 90 to 99. Pages of 0 and 1 both give
// max.
int MaxScrollPos(const ScrollState& state) {
    return std::max(state.min, state.max - std::max(state.page - 1, 0));
}

// A page that covers the whole range leaves nothing to scroll: for 0 to 99, page 99 still scrolls
// and page 100 does not.
bool Scrollable(const ScrollState& state) {
    return state.min < state.max &&
           static_cast<std::int64_t>(state.page) <= static_cast<std::int64_t>(state.max) - state.min;
}

ScrollLayout LayOutScrollBar(const RECT& bar, bool vertical, const ScrollState& state) {
    ScrollLayout layout{bar, vertical, {}, {}, {}};
    const LONG arrow = std::min(Thickness(layout), (End(layout) - Start(layout)) / 2);
    layout.lineUp = Span(layout, Start(layout), Start(layout) + arrow);
    layout.lineDown = Span(layout, End(layout) - arrow, End(layout));
    const Track track = TrackOf(layout, state);
    if (track.thumb == 0) {
        return layout;
    }
    const std::int64_t span = MaxScrollPos(state) - state.min;
    const int pos = std::clamp(state.tracking ? state.trackPos : state.pos, state.min, MaxScrollPos(state));
    // With track 166, thumb 16 and last position 90, position 45 gives 150 * 45 / 90 = 75 from the
    // track's start.
    const LONG offset = span ? static_cast<LONG>((track.length - track.thumb) * (pos - state.min) / span) : 0;
    layout.thumb = Span(layout, track.start + offset, track.start + offset + track.thumb);
    return layout;
}

ScrollPart ScrollPartAt(const ScrollLayout& layout, POINT point) {
    if (!PtInRect(&layout.bar, point)) {
        return ScrollPart::Outside;
    }
    if (PtInRect(&layout.lineUp, point)) {
        return ScrollPart::LineUp;
    }
    if (PtInRect(&layout.lineDown, point)) {
        return ScrollPart::LineDown;
    }
    if (IsRectEmpty(&layout.thumb)) {
        return ScrollPart::Outside;
    }
    if (PtInRect(&layout.thumb, point)) {
        return ScrollPart::Thumb;
    }
    const LONG thumbStart = layout.vertical ? layout.thumb.top : layout.thumb.left;
    return Along(layout, point) < thumbStart ? ScrollPart::PageUp : ScrollPart::PageDown;
}

int PositionAtThumb(const ScrollLayout& layout, const ScrollState& state, LONG edge) {
    const Track track = TrackOf(layout, state);
    const LONG room = track.length - track.thumb;
    if (track.thumb == 0 || room <= 0) {
        return state.pos;
    }
    const std::int64_t offset = std::clamp<LONG>(edge - track.start, 0, room);
    const std::int64_t span = MaxScrollPos(state) - state.min;
    // Adding half the room rounds to the nearest position: offset 75 of 150 over a span of 90
    // gives (6750 + 75) / 150 = 45, the position that is laid out at 75.
    return state.min + static_cast<int>((offset * span + room / 2) / room);
}

LONG Along(const ScrollLayout& layout, POINT point) {
    return layout.vertical ? point.y : point.x;
}

}  // namespace plat::detail
