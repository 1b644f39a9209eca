/*
 * Draws the parts of classic controls into a device context: edges and faces in the system
 * colours, with glyphs laid over them as antialiased cairo paths. DrawFrameControl picks a helper
 * by kind and state bits, and unsupported kinds or parts are turned down before anything is
 * painted. A push button is a bare face, while caption and scroll buttons put a glyph on one, so
 * the face has to be drawn first. Nothing is kept between calls; state bits alone decide colours,
 * sunken edges and shifts.
 */
#include "platform/gdi/FrameControl.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/gdi/Canvas.h"
#include "platform/gdi/Rectangles.h"
#include "platform/gdi/Shapes.h"

namespace plat {
namespace {

COLORREF GlyphColour(UINT state) {
    return GetSysColor((state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
}

// A raised face, sunken while pushed (flat: one shadow line).
void PushFace(HDC dc, RECT r, UINT state) {
    const UINT edge = (state & DFCS_PUSHED) ? EDGE_SUNKEN : EDGE_RAISED;
    DrawEdge(dc, &r, edge, BF_RECT | BF_MIDDLE | ((state & DFCS_FLAT) ? BF_FLAT : 0));
}

// The square of a check box, centred in the rectangle, with its tick.
void CheckBox(HDC dc, const RECT& rect, UINT state) {
    // The box is at most 13 pixels a side and shrinks with the rectangle: 20 wide by 9 high gives
    // 9. It starts at the left edge and is centred only from top to bottom, so in a height of 20
    // it begins (20 - 13) / 2 = 3 pixels down.
    const int size = std::min<LONG>({13, rect.right - rect.left, rect.bottom - rect.top});
    RECT box{rect.left, rect.top + (rect.bottom - rect.top - size) / 2, 0, 0};
    box.right = box.left + size;
    box.bottom = box.top + size;
    const bool grey = state & (DFCS_INACTIVE | DFCS_PUSHED);
    // BF_ADJUST shrinks box to the area inside the edge. The fill and the tick below rely on that;
    // with the outer rectangle the fill would paint over the edge just drawn.
    DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST | ((state & DFCS_FLAT) ? BF_FLAT : 0));
    FillRect(dc, &box, GetSysColorBrush(grey ? COLOR_BTNFACE : COLOR_WINDOW));
    if (!(state & DFCS_CHECKED)) {
        return;
    }
    const detail::Canvas canvas(dc);
    cairo_t* cr = canvas.Get();
    canvas.SetColour(GlyphColour(state));
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    cairo_set_line_width(cr, 1.6);
    const double w = box.right - box.left;
    const double h = box.bottom - box.top;
    // The corners are fractions of the inner box, so the tick grows with it: in one 10 by 10 they
    // lie at (2, 5), (4.2, 7.5) and (8.2, 2.2).
    cairo_move_to(cr, box.left + w * 0.2, box.top + h * 0.5);
    cairo_line_to(cr, box.left + w * 0.42, box.top + h * 0.75);
    cairo_line_to(cr, box.left + w * 0.82, box.top + h * 0.22);
    cairo_stroke(cr);
}

void RadioButton(HDC dc, const RECT& rect, UINT state) {
    const double size = std::min<LONG>({12, rect.right - rect.left, rect.bottom - rect.top});
    const double cx = rect.left + size / 2;
    const double cy = rect.top + (rect.bottom - rect.top) / 2.0;
    const detail::Canvas canvas(dc);
    cairo_t* cr = canvas.Get();
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    // The radius is half a pixel short of the full circle so that the outline, one pixel wide and
    // centred on the path, stays within size: for 12 the radius is 5.5 and the line covers 5 to 6.
    cairo_arc(cr, cx, cy, size / 2 - 0.5, 0, 2 * M_PI);
    canvas.SetColour(GetSysColor((state & (DFCS_INACTIVE | DFCS_PUSHED)) ? COLOR_BTNFACE : COLOR_WINDOW));
    // Keeps the path for the outline; a plain cairo_fill would clear it and leave the stroke below
    // with nothing to draw.
    cairo_fill_preserve(cr);
    canvas.SetColour(GetSysColor(COLOR_BTNSHADOW));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    if (state & DFCS_CHECKED) {
        canvas.SetColour(GlyphColour(state));
        cairo_arc(cr, cx, cy, size / 5, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

// A glyph of line segments in a unit square, drawn centred in the rectangle at a fraction of its size.
void Glyph(HDC dc, const RECT& rect, UINT state, const std::function<void(cairo_t*)>& path, bool filled) {
    // The glyph takes half the shorter side: in a rectangle 20 by 16 at the origin, side is 8 and
    // the unit square lands at (6, 4). While pushed it moves one pixel right and down, following
    // the sunken face.
    const double side = std::min(rect.right - rect.left, rect.bottom - rect.top) * 0.5;
    const detail::Canvas canvas(dc);
    cairo_t* cr = canvas.Get();
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    canvas.SetColour(GlyphColour(state));
    const double shift = (state & DFCS_PUSHED) ? 1 : 0;
    cairo_translate(cr, (rect.left + rect.right - side) / 2 + shift, (rect.top + rect.bottom - side) / 2 + shift);
    cairo_scale(cr, side, side);
    path(cr);
    // The path was converted to device units while it was built, so resetting the matrix leaves it
    // in place. The line width is converted only when stroking; without the reset, 1.5 would be
    // multiplied by side.
    cairo_identity_matrix(cr);
    cairo_set_line_width(cr, 1.5);
    if (filled) {
        cairo_fill(cr);
    } else {
        cairo_stroke(cr);
    }
}

void Cross(cairo_t* cr) {
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, 1, 1);
    cairo_move_to(cr, 1, 0);
    cairo_line_to(cr, 0, 1);
}

struct Point {
    double x;
    double y;
};

// The arrows of DFCS_SCROLLUP, DOWN, LEFT and RIGHT, and (5) of a combo box, in the unit square.
constexpr Point kArrows[][3] = {{{0.5, 0.2}, {1, 0.75}, {0, 0.75}},
                                {{0, 0.25}, {1, 0.25}, {0.5, 0.8}},
                                {{0.2, 0.5}, {0.75, 0}, {0.75, 1}},
                                {{0.25, 0}, {0.8, 0.5}, {0.25, 1}},
                                {},
                                {{0, 0.25}, {1, 0.25}, {0.5, 0.8}}};

bool Scroll(HDC dc, const RECT& rect, UINT state) {
    const UINT arrow = state & 0xFF;
    // Entry 4 is an empty filler that puts the combo box arrow at index 5. Refusing it and larger
    // values before PushFace leaves the surface untouched when the answer is false.
    if (arrow >= std::size(kArrows) || arrow == 4) {
        return false;
    }
    PushFace(dc, rect, state);
    const auto& corners = kArrows[arrow];
    Glyph(
        dc, rect, state,
        [&corners](cairo_t* cr) {
            cairo_move_to(cr, corners[0].x, corners[0].y);
            cairo_line_to(cr, corners[1].x, corners[1].y);
            cairo_line_to(cr, corners[2].x, corners[2].y);
            cairo_close_path(cr);
        },
        true);
    return true;
}

}  // namespace

// The caller's rectangle is only read: the helpers take it by value or const reference, so it is
// unchanged on return.
bool DrawFrameControl(HDC dc, RECT* rect, UINT kind, UINT state) {
    if (!dc || !rect) {
        return false;
    }
    switch (kind) {
        case DFC_BUTTON:
            // The push bit is tested first and wins if the radio bit is set too. DFCS_BUTTONCHECK
            // is zero and cannot be tested for, so a check box is what remains.
            if (state & DFCS_BUTTONPUSH) {
                PushFace(dc, *rect, state);
            } else if (state & DFCS_BUTTONRADIO) {
                RadioButton(dc, *rect, state);
            } else {
                CheckBox(dc, *rect, state);
            }
            return true;
        case DFC_CAPTION:
            if ((state & 0xFF) != DFCS_CAPTIONCLOSE) {
                return false;
            }
            if (!(state & DFCS_TRANSPARENT) || (state & (DFCS_HOT | DFCS_PUSHED))) {
                PushFace(dc, *rect, state);
            }
            Glyph(dc, *rect, state, Cross, false);
            return true;
        case DFC_SCROLL:
            return Scroll(dc, *rect, state);
        default:
            return false;
    }
}

}  // namespace plat
