/*
 * Lets cairo draw on the bitmap behind a device context. The constructor wraps the pixels in a
 * surface and sets up transform and clip; the destructor ends cairo's work first and only then
 * passes the pixels on to BitsFromPixels.
 */
#include "platform/gdi/Canvas.h"

namespace plat::detail {

cairo_surface_t* SurfaceOver(BitmapObject& bitmap, bool opaque) {
    return cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(bitmap.PixelData()),
                                               opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, bitmap.width,
                                               bitmap.height, bitmap.width * 4);
}

cairo_matrix_t ImageToMemory(const BitmapObject& bitmap) {
    cairo_matrix_t matrix;
    if (bitmap.bottomUp) {
        // Maps y to height − y: with a height of 10, the top edge 0 goes to 10 and the bottom edge
        // 10 to 0.
        cairo_matrix_init(&matrix, 1, 0, 0, -1, 0, bitmap.height);
    } else {
        cairo_matrix_init_identity(&matrix);
    }
    return matrix;
}

Canvas::Canvas(HDC dc) : m_target(dc->Target()) {
    BitmapObject& target = m_target;
    PixelsFromBits(target);
    m_surface = SurfaceOver(target);
    m_cr = cairo_create(m_surface);
    const cairo_matrix_t flip = ImageToMemory(target);
    cairo_set_matrix(m_cr, &flip);
    // The clip is in device coordinates, so it is applied after the device origin but before the
    // viewport origin, which would otherwise shift it.
    cairo_translate(m_cr, dc->deviceOrigin.x, dc->deviceOrigin.y);
    if (const auto clip = EffectiveClip(dc)) {
        clip->AddToPath(m_cr);
        cairo_clip(m_cr);
    }
    cairo_translate(m_cr, dc->current.viewportOrigin.x, dc->current.viewportOrigin.y);
    cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_NONE);
}

Canvas::~Canvas() {
    cairo_destroy(m_cr);
    cairo_surface_flush(m_surface);
    cairo_surface_destroy(m_surface);
    BitsFromPixels(m_target);
}

void Canvas::SetColour(COLORREF colour) const {
    cairo_set_source_rgb(m_cr, GetRValue(colour) / 255.0, GetGValue(colour) / 255.0, GetBValue(colour) / 255.0);
}

}  // namespace plat::detail
