/*
 * Draws a rectangle of one context onto another through cairo, or fills a rectangle with one
 * colour. The copying functions meet in Compose, which checks the arguments, has SourcePattern map
 * the source onto the destination, and paints through a Canvas with the operator it is given.
 * BitBlt is StretchBlt with equal sizes, and TransparentBlt composes twice, with a scratch bitmap
 * between the two passes. The fills branch off before a source is looked at, so theirs may be
 * null.
 */
#include "platform/gdi/Blit.h"

#include <memory>

#include "platform/gdi/Canvas.h"

namespace plat {
namespace {

// Gives up one reference rather than the surface itself: cairo frees it when the last holder, such
// as a pattern, lets go.
struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

struct PatternDeleter {
    void operator()(cairo_pattern_t* pattern) const { cairo_pattern_destroy(pattern); }
};
using Pattern = std::unique_ptr<cairo_pattern_t, PatternDeleter>;

struct Area {
    int x;
    int y;
    int width;
    int height;
};

// The source context's pixels as a pattern placed so that its `from` rectangle lands on the destination's `to`
// rectangle (logical coordinates of each). A source drawn onto itself is copied first, as cairo cannot read the
// surface it writes.
Pattern SourcePattern(HDC destination, HDC source, const Area& to, const Area& from, bool opaque) {
    // The 24-bit bits may have been written by their owner since the last drawing, so they are
    // brought into the pixels before cairo reads them.
    BitmapObject& bitmap = source->Target();
    detail::PixelsFromBits(bitmap);
    Surface surface(detail::SurfaceOver(bitmap, opaque));
    // The bitmaps are compared, not the contexts, so two contexts that draw on one bitmap are
    // caught too.
    if (&bitmap == &destination->Target()) {
        Surface copy(
            cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height));
        cairo_t* cr = cairo_create(copy.get());
        cairo_set_source_surface(cr, surface.get(), 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        surface = std::move(copy);
    }
    // The pattern takes its own reference to the surface, which therefore outlives the local
    // holder on return.
    Pattern pattern(cairo_pattern_create_for_surface(surface.get()));
    // Destination logical space to the source's memory rows: the last step first.
    cairo_matrix_t matrix = detail::ImageToMemory(bitmap);
    // A pattern matrix leads from destination to source. With `to` at x 10 and 20 wide, and `from`
    // at x 4 and 40 wide, x 15 becomes 5, then 5 * 40 / 20 = 10, then 14, before the source's
    // origins are added.
    cairo_matrix_translate(&matrix, source->deviceOrigin.x + source->current.viewportOrigin.x + from.x,
                           source->deviceOrigin.y + source->current.viewportOrigin.y + from.y);
    cairo_matrix_scale(&matrix, static_cast<double>(from.width) / to.width,
                       static_cast<double>(from.height) / to.height);
    cairo_matrix_translate(&matrix, -to.x, -to.y);
    cairo_pattern_set_matrix(pattern.get(), &matrix);
    // The stretch mode is read from the destination, not the source. A copy at equal size stays on
    // nearest pixels even in HALFTONE mode, so its pixels come through unfiltered.
    const bool smooth =
        destination->current.stretchMode == HALFTONE && (from.width != to.width || from.height != to.height);
    cairo_pattern_set_filter(pattern.get(), smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    // Samples past the bitmap's edge repeat the edge pixels; otherwise a smooth filter would mix
    // transparent black into the border.
    cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
    return pattern;
}

// Empty and negative sizes are refused, so nothing is mirrored and the scale in SourcePattern
// never divides by zero.
bool Valid(HDC destination, HDC source, const Area& to, const Area& from) {
    return destination && source && to.width > 0 && to.height > 0 && from.width > 0 && from.height > 0;
}

// Draws the source rectangle onto the destination rectangle with the operator and a constant alpha.
bool Compose(HDC destination, HDC source, const Area& to, const Area& from, cairo_operator_t op, double alpha,
             bool opaque) {
    if (!Valid(destination, source, to, from)) {
        return false;
    }
    const Pattern pattern = SourcePattern(destination, source, to, from, opaque);
    const detail::Canvas canvas(destination);
    cairo_t* cr = canvas.Get();
    // The paint call covers the whole clip, so the clip is what keeps pixels outside the
    // destination rectangle from being overwritten.
    cairo_rectangle(cr, to.x, to.y, to.width, to.height);
    cairo_clip(cr);
    cairo_set_source(cr, pattern.get());
    cairo_set_operator(cr, op);
    cairo_paint_with_alpha(cr, alpha);
    return true;
}

bool FillOperation(HDC destination, const Area& to, DWORD rop) {
    COLORREF colour = rop == BLACKNESS ? RGB(0, 0, 0) : RGB(255, 255, 255);
    if (rop == PATCOPY) {
        // A brush without a colour leaves the destination as it is, and that counts as success.
        const auto brush = detail::BrushColour(destination->current.brush);
        if (!brush) {
            return true;
        }
        colour = *brush;
    }
    const detail::Canvas canvas(destination);
    canvas.SetColour(colour);
    cairo_rectangle(canvas.Get(), to.x, to.y, to.width, to.height);
    cairo_fill(canvas.Get());
    return true;
}

}  // namespace

bool BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop) {
    return StretchBlt(destination, x, y, width, height, source, sourceX, sourceY, width, height, rop);
}

bool StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop) {
    if (destination && (rop == PATCOPY || rop == BLACKNESS || rop == WHITENESS)) {
        return FillOperation(destination, {x, y, width, height}, rop);
    }
    // Another raster operation gives false with nothing drawn. The source is not treated as
    // opaque, so its alpha bytes are copied along with the colours.
    return rop == SRCCOPY && Compose(destination, source, {x, y, width, height},
                                     {sourceX, sourceY, sourceWidth, sourceHeight}, CAIRO_OPERATOR_SOURCE, 1.0, false);
}

bool TransparentBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                    int sourceWidth, int sourceHeight, UINT transparent) {
    const Area to{x, y, width, height};
    const Area from{sourceX, sourceY, sourceWidth, sourceHeight};
    if (!Valid(destination, source, to, from)) {
        return false;
    }
    // The source scaled to the destination's size, then each pixel made opaque or, with the key colour, clear.
    auto scaled = std::unique_ptr<BitmapObject>(detail::NewBitmap(width, height));
    if (!scaled) {
        return false;
    }
    HDC scratch = CreateCompatibleDC(nullptr);
    SelectObject(scratch, scaled.get());
    // The scaling follows the scratch context's stretch mode, not that of the caller's
    // destination. The second Compose then runs at equal size, so it does not filter the edges
    // made by the key.
    Compose(scratch, source, {0, 0, width, height}, from, CAIRO_OPERATOR_SOURCE, 1.0, false);
    DeleteDC(scratch);
    // The key has red in its low byte while pixels have blue there, so the two are swapped:
    // 0x0000FF, pure red, becomes 0xFF0000.
    const std::uint32_t key = (transparent & 0xFF) << 16 | (transparent & 0xFF00) | (transparent >> 16 & 0xFF);
    for (auto& pixel : scaled->pixels) {
        // A keyed pixel loses its colour as well as its alpha, because the OVER operator adds
        // premultiplied colour even where alpha is 0.
        pixel = (pixel & 0xFFFFFF) == key ? 0 : pixel | 0xFF000000;
    }
    HDC keyed = CreateCompatibleDC(nullptr);
    SelectObject(keyed, scaled.get());
    Compose(destination, keyed, to, {0, 0, width, height}, CAIRO_OPERATOR_OVER, 1.0, false);
    // The context goes first, while the bitmap selected into it still exists; `scaled` frees the
    // bitmap on return.
    DeleteDC(keyed);
    return true;
}

bool AlphaBlend(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, BLENDFUNCTION blend) {
    // The constant alpha becomes a fraction, so 51 paints at 0.2. Without AC_SRC_ALPHA the
    // source's alpha byte is ignored.
    return blend.BlendOp == AC_SRC_OVER &&
           Compose(destination, source, {x, y, width, height}, {sourceX, sourceY, sourceWidth, sourceHeight},
                   CAIRO_OPERATOR_OVER, blend.SourceConstantAlpha / 255.0, !(blend.AlphaFormat & AC_SRC_ALPHA));
}

}  // namespace plat
