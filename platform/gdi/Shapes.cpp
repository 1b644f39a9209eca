/*
 * Draws GDI shapes through cairo: a function takes a Canvas on the device context, sets a colour
 * from a brush, a pen or the system colours, lays a path and fills or strokes it. Solid rectangles
 * go through Fill, and EdgeRing builds frames and 3D edges from one-pixel fills. The selected
 * brush, the pen and the current position live in dc->current, where MoveToEx and LineTo leave the
 * position for the next line.
 */
#include "platform/gdi/Shapes.h"

#include <cmath>
#include <vector>

#include "platform/gdi/Canvas.h"
#include "platform/gdi/Rectangles.h"

namespace plat {
namespace {

void AddRect(cairo_t* cr, const RECT& r) {
    cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

bool Fill(HDC dc, const RECT& rect, COLORREF colour) {
    const detail::Canvas canvas(dc);
    canvas.SetColour(colour);
    AddRect(canvas.Get(), rect);
    cairo_fill(canvas.Get());
    return true;
}

// Sets the pen as the canvas's stroke; false for the null pen.
bool UsePen(const detail::Canvas& canvas, HPEN pen) {
    if (!pen || pen->style == PS_NULL) {
        return false;
    }
    canvas.SetColour(pen->colour);
    cairo_set_line_width(canvas.Get(), pen->width);
    // Butt caps add nothing past the ends of a dash; square ones would close the gaps of a dotted
    // line one unit wide.
    cairo_set_line_cap(canvas.Get(), CAIRO_LINE_CAP_BUTT);
    // A single entry serves for both lengths: one unit drawn, one left out. The dash pattern draws
    // 18 and leaves out 6.
    const double dot[] = {1.0};
    const double dash[] = {18.0, 6.0};
    if (pen->style == PS_DOT) {
        cairo_set_dash(canvas.Get(), dot, 1, 0);
    } else if (pen->style == PS_DASH) {
        cairo_set_dash(canvas.Get(), dash, 2, 0);
    }
    return true;
}

// Draws one ring of an edge and shrinks the rectangle past it on the sides drawn.
void EdgeRing(HDC dc, RECT& r, UINT flags, COLORREF topLeft, COLORREF bottomRight) {
    // The order decides the corners: bottom and right come last, so the top-right and bottom-left
    // pixels take `bottomRight` when all sides are drawn.
    if (flags & BF_TOP) {
        Fill(dc, {r.left, r.top, r.right, r.top + 1}, topLeft);
    }
    if (flags & BF_LEFT) {
        Fill(dc, {r.left, r.top, r.left + 1, r.bottom}, topLeft);
    }
    if (flags & BF_BOTTOM) {
        Fill(dc, {r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
    }
    if (flags & BF_RIGHT) {
        Fill(dc, {r.right - 1, r.top, r.right, r.bottom}, bottomRight);
    }
    // With all four sides {0, 0, 10, 10} becomes {1, 1, 9, 9}, ready for the next ring inside.
    r = {r.left + ((flags & BF_LEFT) ? 1 : 0), r.top + ((flags & BF_TOP) ? 1 : 0),
         r.right - ((flags & BF_RIGHT) ? 1 : 0), r.bottom - ((flags & BF_BOTTOM) ? 1 : 0)};
}

// The pixels of the rectangle's edge once each, clockwise from the top-left corner.
std::vector<POINT> Perimeter(const RECT& r) {
    std::vector<POINT> points;
    if (r.right <= r.left || r.bottom <= r.top) {
        return points;
    }
    // Each side starts one pixel past the corner already listed. A 3 by 3 rectangle gives 3 + 2 +
    // 2 + 1 = 8 points.
    for (LONG x = r.left; x < r.right; ++x) {
        points.push_back({x, r.top});
    }
    for (LONG y = r.top + 1; y < r.bottom; ++y) {
        points.push_back({r.right - 1, y});
    }
    // In a rectangle one pixel high the bottom row is the top row, so it is not listed again; the
    // left column below has the same guard for a width of one.
    for (LONG x = r.right - 2; x >= r.left && r.bottom - 1 > r.top; --x) {
        points.push_back({x, r.bottom - 1});
    }
    for (LONG y = r.bottom - 2; y > r.top && r.right - 1 > r.left; --y) {
        points.push_back({r.left, y});
    }
    return points;
}

}  // namespace

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    const auto colour = detail::BrushColour(brush);
    if (!dc || !rect) {
        return 0;
    }
    // A brush without a colour paints nothing, yet counts as success.
    return !colour || Fill(dc, *rect, *colour);
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (!dc || !rect) {
        return 0;
    }
    RECT r = *rect;
    const COLORREF colour = detail::BrushColour(brush).value_or(CLR_NONE);
    if (colour != CLR_NONE) {
        EdgeRing(dc, r, BF_RECT, colour, colour);
    }
    return 1;
}

bool FillRgn(HDC dc, HRGN region, HBRUSH brush) {
    const auto colour = detail::BrushColour(brush);
    if (!dc || !region) {
        return false;
    }
    if (colour) {
        const detail::Canvas canvas(dc);
        canvas.SetColour(*colour);
        region->data.AddToPath(canvas.Get());
        cairo_fill(canvas.Get());
    }
    return true;
}

bool Rectangle(HDC dc, int left, int top, int right, int bottom) {
    if (!dc) {
        return false;
    }
    // The inside is painted first, so that the outline lies over its border.
    if (const auto colour = detail::BrushColour(dc->current.brush)) {
        Fill(dc, {left, top, right, bottom}, *colour);
    }
    const detail::Canvas canvas(dc);
    if (UsePen(canvas, dc->current.pen)) {
        // A stroke is centred on its path, so half the pen's width keeps it inside: a pen of 1 on
        // 0 to 10 runs from 0.5 to 9.5 and covers 0 to 10.
        const double inset = dc->current.pen->width / 2.0;
        cairo_rectangle(canvas.Get(), left + inset, top + inset, right - left - 2 * inset, bottom - top - 2 * inset);
        cairo_stroke(canvas.Get());
    }
    return true;
}

bool Ellipse(HDC dc, int left, int top, int right, int bottom) {
    if (!dc || right <= left || bottom <= top) {
        // An empty box draws nothing but succeeds. It must not reach cairo_scale, where a zero
        // factor puts the context into an error state.
        return dc != nullptr;
    }
    const detail::Canvas canvas(dc);
    cairo_t* cr = canvas.Get();
    cairo_save(cr);
    cairo_translate(cr, (left + right) / 2.0, (top + bottom) / 2.0);
    cairo_scale(cr, (right - left) / 2.0, (bottom - top) / 2.0);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // The scale is undone before the stroke, or the pen would be stretched with the circle. The
    // path survives, as cairo_restore does not touch it.
    cairo_restore(cr);
    if (const auto colour = detail::BrushColour(dc->current.brush)) {
        canvas.SetColour(*colour);
        // Keeps the path for the outline.
        cairo_fill_preserve(cr);
    }
    if (UsePen(canvas, dc->current.pen)) {
        cairo_stroke(cr);
    }
    // Without a pen the path is still there and would join the next shape on this context.
    cairo_new_path(cr);
    return true;
}

bool MoveToEx(HDC dc, int x, int y, POINT* previous) {
    if (!dc) {
        return false;
    }
    if (previous) {
        *previous = dc->current.position;
    }
    dc->current.position = {x, y};
    return true;
}

bool LineTo(HDC dc, int x, int y) {
    if (!dc) {
        return false;
    }
    const POINT from = dc->current.position;
    // The position moves even when the pen draws nothing.
    dc->current.position = {x, y};
    const detail::Canvas canvas(dc);
    if (UsePen(canvas, dc->current.pen)) {
        // The half puts the line on pixel centres, so that a width of 1 covers one row or column.
        cairo_move_to(canvas.Get(), from.x + 0.5, from.y + 0.5);
        cairo_line_to(canvas.Get(), x + 0.5, y + 0.5);
        cairo_stroke(canvas.Get());
    }
    return true;
}

bool InvertRect(HDC dc, const RECT* rect) {
    if (!dc || !rect) {
        return false;
    }
    const detail::Canvas canvas(dc);
    // The difference from white turns a channel of 200 into 55, and a second time back into 200.
    cairo_set_operator(canvas.Get(), CAIRO_OPERATOR_DIFFERENCE);
    canvas.SetColour(RGB(255, 255, 255));
    AddRect(canvas.Get(), *rect);
    cairo_fill(canvas.Get());
    return true;
}

bool DrawFocusRect(HDC dc, const RECT* rect) {
    if (!dc || !rect) {
        return false;
    }
    const detail::Canvas canvas(dc);
    cairo_t* cr = canvas.Get();
    cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
    canvas.SetColour(RGB(255, 255, 255));
    const std::vector<POINT> edge = Perimeter(*rect);
    // One path holds all the dots, and Perimeter lists no pixel twice, so none is inverted back.
    for (std::size_t i = 0; i < edge.size(); i += 2) {
        cairo_rectangle(cr, edge[i].x, edge[i].y, 1, 1);
    }
    cairo_fill(cr);
    return true;
}

bool DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags) {
    if (!dc || !rect) {
        return false;
    }
    // The rings shrink this copy; the caller's rectangle changes only with BF_ADJUST.
    RECT r = *rect;
    const bool flat = flags & BF_FLAT;
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) {
        const bool raised = edge & BDR_RAISEDOUTER;
        // The outer ring leaves `r` one pixel smaller on the drawn sides, which puts the inner
        // ring inside it. Where both raised and sunken bits are set, raised wins.
        EdgeRing(dc, r, flags, flat ? shadow : GetSysColor(raised ? COLOR_3DLIGHT : COLOR_BTNSHADOW),
                 flat ? shadow : GetSysColor(raised ? COLOR_3DDKSHADOW : COLOR_BTNHIGHLIGHT));
    }
    if (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) {
        const bool raised = edge & BDR_RAISEDINNER;
        const COLORREF face = GetSysColor(COLOR_BTNFACE);
        EdgeRing(dc, r, flags, flat ? face : GetSysColor(raised ? COLOR_BTNHIGHLIGHT : COLOR_3DDKSHADOW),
                 flat ? face : GetSysColor(raised ? COLOR_BTNSHADOW : COLOR_3DLIGHT));
    }
    // On a tiny rectangle the rings may leave nothing to fill.
    if ((flags & BF_MIDDLE) && !IsRectEmpty(&r)) {
        Fill(dc, r, GetSysColor(COLOR_BTNFACE));
    }
    if (flags & BF_ADJUST) {
        *rect = r;
    }
    return true;
}

}  // namespace plat
