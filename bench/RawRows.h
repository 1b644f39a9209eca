#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "platform/gdi/Bitmap.h"
#include "platform/toolkit/text/Font.h"
#include "platform/toolkit/text/PangoText.h"

class CAnimation;

namespace bench {

// The raw side of a screenful of list rows, as a careful user of cairo and pango would draw what the rows show: a
// status icon, a bold first line and a regular second line, each cut with an ellipsis, into an image surface of the
// list's size, from texts and icon frames made beforehand, with the program's font map and fonts.
class RawRows {
public:
    RawRows(plat::SIZE size, int rowHeight, const plat::LOGFONT& bold, const plat::LOGFONT& regular);
    ~RawRows();
    RawRows(const RawRows&) = delete;
    RawRows& operator=(const RawRows&) = delete;

    // A row of the two lines (UTF-8) behind the strip's frame.
    void Add(std::string first, std::string second, CAnimation& strip, int frame);
    void Paint();

private:
    struct Row {
        std::string first;
        std::string second;
        plat::HBITMAP iconBitmap = nullptr;
        cairo_surface_t* icon = nullptr;
    };
    void DrawLine(plat::detail::PangoText& pango, cairo_t* cr, const std::string& text,
                  const PangoFontDescription* description, int left, int top) const;

    const plat::SIZE m_size;
    const int m_rowHeight;
    cairo_surface_t* m_surface;
    plat::detail::Description m_bold;
    plat::detail::Description m_regular;
    std::vector<Row> m_rows;
};

}  // namespace bench
