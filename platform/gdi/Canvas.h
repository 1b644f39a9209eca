#pragma once

#include <cairo.h>

#include "platform/gdi/DcState.h"

namespace plat::detail {

// A cairo context drawing through a device context for as long as it lives: its user space is the context's
// logical coordinates, clipped as the context says, on the target's pixels (bottom-up bitmaps included).
class Canvas {
public:
    explicit Canvas(HDC dc);
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    ~Canvas();

    cairo_t* Get() const { return m_cr; }
    // Sets a COLORREF as the opaque source colour.
    void SetColour(COLORREF colour) const;

private:
    BitmapObject& m_target;
    cairo_surface_t* m_surface;
    cairo_t* m_cr;
};

// A cairo surface over a bitmap's own pixels (rows as they lie in memory); `opaque` ignores the alpha bytes.
cairo_surface_t* SurfaceOver(BitmapObject& bitmap, bool opaque = false);
// The transform from a bitmap's image coordinates (rows from the top) to its memory rows.
cairo_matrix_t ImageToMemory(const BitmapObject& bitmap);

}  // namespace plat::detail
