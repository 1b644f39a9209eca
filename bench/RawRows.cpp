/*
 * Draws list rows with plain cairo and pango calls into an image surface that the object owns. The
 * constructor resolves both fonts, rows are added with their icons ready to use, and each paint
 * then clears the surface and draws the rows from top to bottom. Font work goes through the shared
 * pango state, whose mutex is held while it is used.
 */
#include "bench/RawRows.h"

#include <pango/pangocairo.h>

#include <mutex>
#include <utility>

#include "platform/gdi/GdiObjects.h"
#include "ui/kit/drawing/CAnimation.h"

namespace bench {

using namespace plat;

RawRows::RawRows(SIZE size, int rowHeight, const LOGFONT& bold, const LOGFONT& regular)
    : m_size(size),
      m_rowHeight(rowHeight),
      m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.cx, size.cy)) {
    auto& pango = detail::SharedPango();
    std::lock_guard lock(pango.mutex);
    m_bold = detail::Describe(bold, detail::CharacterHeight(pango, bold));
    m_regular = detail::Describe(regular, detail::CharacterHeight(pango, regular));
}

RawRows::~RawRows() {
    for (const Row& row : m_rows) {
        // The surface goes first, because it draws from the bitmap's pixels without owning them.
        cairo_surface_destroy(row.icon);
        DeleteObject(row.iconBitmap);
    }
    cairo_surface_destroy(m_surface);
}

// The frame's pixels, premultiplied as cairo takes them.
void RawRows::Add(std::string first, std::string second, CAnimation& strip, int frame) {
    Row row;
    row.first = std::move(first);
    row.second = std::move(second);
    row.iconBitmap = strip.CopyFrameBitmap(frame);
    if (row.iconBitmap) {
        // Cairo copies nothing here, so the bitmap has to stay alive as long as the surface; the
        // row keeps both. A row without a bitmap has no icon.
        row.icon = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(row.iconBitmap->PixelData()),
                                                       CAIRO_FORMAT_ARGB32, row.iconBitmap->width,
                                                       row.iconBitmap->height, row.iconBitmap->width * 4);
    }
    m_rows.push_back(std::move(row));
}

void RawRows::Paint() {
    auto& pango = detail::SharedPango();
    std::lock_guard lock(pango.mutex);
    cairo_t* cr = cairo_create(m_surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    int top = 0;
    for (const Row& row : m_rows) {
        if (row.icon) {
            const int size = cairo_image_surface_get_height(row.icon);
            // Centres the icon in the row: 24 pixels high in a row of 40, it starts 8 below the
            // top.
            cairo_set_source_surface(cr, row.icon, 4, top + (m_rowHeight - size) / 2.0);
            cairo_paint(cr);
        }
        // An icon 24 wide puts the text at 4 + 24 + 4 = 32; without one it starts at 4.
        const int left = 4 + (row.icon ? cairo_image_surface_get_width(row.icon) + 4 : 0);
        DrawLine(pango, cr, row.first, m_bold.get(), left, top + 2);
        DrawLine(pango, cr, row.second, m_regular.get(), left, top + m_rowHeight / 2);
        top += m_rowHeight;
    }
    cairo_destroy(cr);
}

// Takes no lock itself: Paint holds the mutex across all the rows.
void RawRows::DrawLine(detail::PangoText& pango, cairo_t* cr, const std::string& text,
                       const PangoFontDescription* description, int left, int top) const {
    PangoLayout* layout = pango_layout_new(pango.context);
    pango_layout_set_font_description(layout, description);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    pango_layout_set_single_paragraph_mode(layout, true);
    // Pango needs a width to cut the text at. On a surface 300 wide with the text at 32, that is
    // 264 pixels, which leaves 4 free on the right.
    pango_layout_set_width(layout, (m_size.cx - left - 4) * PANGO_SCALE);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, left, top);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

}  // namespace bench
