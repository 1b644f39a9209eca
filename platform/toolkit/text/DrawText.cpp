/*
 * Draws or measures text in a rectangle the Win32 way on top of a pango layout. DrawText strips
 * the mnemonic markers, builds the layout, and applies underline, wrapping and tabs before reading
 * its extent, since wrapping and tabs change it. A measuring call stops there and writes the
 * extent back; a drawing call goes on to find the position and paint. The shared pango context is
 * used under its mutex from the first layout step to the last.
 */
#include "platform/toolkit/text/DrawText.h"

#include <algorithm>
#include <string>

#include "foundation/vocabulary/TextConvert.h"
#include "platform/gdi/Canvas.h"
#include "platform/toolkit/text/DeviceContext.h"
#include "platform/toolkit/text/PangoText.h"

namespace plat {
namespace {

constexpr UINT kEllipses = DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS;

struct AttributesDeleter {
    void operator()(PangoAttrList* list) const { pango_attr_list_unref(list); }
};

struct TabsDeleter {
    void operator()(PangoTabArray* tabs) const { pango_tab_array_free(tabs); }
};

// The text with its mnemonic markers taken out, and the byte range (UTF-8) of the character to underline.
struct Prefixed {
    std::wstring text;
    // An index into text in wide characters, which Underline turns into bytes; npos when nothing
    // is marked.
    std::size_t underlined = std::wstring::npos;
};

// Drops each marker and keeps the character after it, so "A&&B &C" becomes "A&B C" with index 4
// marked. Only the first marked character is recorded; a single & at the very end has nothing to
// mark and stays as text.
Prefixed StripPrefixes(std::wstring_view text) {
    Prefixed out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != L'&' && out.underlined == std::wstring::npos) {
                out.underlined = out.text.size();
            }
        }
        out.text.push_back(text[i]);
    }
    return out;
}

void Underline(PangoLayout* layout, const std::wstring& text, std::size_t index) {
    // Pango counts attribute positions in UTF-8 bytes, so the text before the character is
    // converted to find its start: in "éa" index 1 gives bytes 2 to 3.
    const auto start = static_cast<guint>(WideToUtf8(std::wstring_view(text).substr(0, index)).size());
    const auto length = static_cast<guint>(WideToUtf8(std::wstring_view(text).substr(index, 1)).size());
    std::unique_ptr<PangoAttrList, AttributesDeleter> list(pango_attr_list_new());
    PangoAttribute* underline = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
    underline->start_index = start;
    underline->end_index = start + length;
    pango_attr_list_insert(list.get(), underline);
    pango_layout_set_attributes(layout, list.get());
}

void SetWrapping(PangoLayout* layout, const RECT& rect, UINT format) {
    // Pango units are 1024 to the pixel, so 100 pixels become 102400. The floor of zero matters
    // for a reversed rectangle, because a negative width would tell pango not to wrap at all.
    const int width = std::max<LONG>(0, rect.right - rect.left) * PANGO_SCALE;
    if (format & DT_SINGLELINE) {
        pango_layout_set_single_paragraph_mode(layout, true);
    } else if (format & DT_WORDBREAK) {
        pango_layout_set_width(layout, width);
        pango_layout_set_wrap(layout, (format & DT_EDITCONTROL) ? PANGO_WRAP_WORD_CHAR : PANGO_WRAP_WORD);
    }
    if (format & kEllipses) {
        pango_layout_set_width(layout, width);
        pango_layout_set_ellipsize(layout, (format & DT_PATH_ELLIPSIS) ? PANGO_ELLIPSIZE_MIDDLE : PANGO_ELLIPSIZE_END);
    }
}

// With the pango mutex held.
void SetTabs(detail::PangoText& pango, PangoLayout* layout, const LOGFONT& font, UINT format) {
    if (!(format & DT_EXPANDTABS)) {
        return;
    }
    const auto description = detail::Describe(font, detail::CharacterHeight(pango, font));
    std::unique_ptr<PangoTabArray, TabsDeleter> tabs(pango_tab_array_new(1, true));
    // One stop is enough, as pango repeats the last interval: an average width of 7 gives stops at
    // 56, 112 and so on.
    pango_tab_array_set_tab(tabs.get(), 0, PANGO_TAB_LEFT,
                            8 * detail::MetricsOf(pango, description.get()).averageWidth);
    pango_layout_set_tabs(layout, tabs.get());
}

// Where the text's box lies in the rectangle: aligned on one line, or each line aligned by pango within the
// rectangle's width.
POINT Placement(PangoLayout* layout, const RECT& rect, UINT format, SIZE extent) {
    POINT at{rect.left, rect.top};
    const LONG spareWidth = rect.right - rect.left - extent.cx;
    // A multi-line layout with a width aligns its own lines, so the origin stays at the left edge.
    // Otherwise the block moves as a whole: 40 pixels of text in 100 start at 30 when centred and
    // at 60 when right-aligned.
    const bool aligned = pango_layout_get_width(layout) >= 0 && !(format & DT_SINGLELINE);
    if (aligned) {
        pango_layout_set_alignment(layout, (format & DT_CENTER)  ? PANGO_ALIGN_CENTER
                                           : (format & DT_RIGHT) ? PANGO_ALIGN_RIGHT
                                                                 : PANGO_ALIGN_LEFT);
    } else if (format & DT_CENTER) {
        at.x += spareWidth / 2;
    } else if (format & DT_RIGHT) {
        at.x += spareWidth;
    }
    if (format & DT_SINGLELINE) {
        const LONG spareHeight = rect.bottom - rect.top - extent.cy;
        at.y += (format & DT_VCENTER) ? spareHeight / 2 : (format & DT_BOTTOM) ? spareHeight : 0;
    }
    return at;
}

// Returns whether the shared context was set to the canvas's matrix, to be reset after.
bool Paint(HDC dc, PangoLayout* layout, const RECT& rect, UINT format, POINT at, SIZE extent) {
    const detail::Canvas canvas(dc);
    cairo_t* cr = canvas.Get();
    if (!(format & DT_NOCLIP)) {
        cairo_rectangle(cr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        cairo_clip(cr);
    }
    if (GetBkMode(dc) == OPAQUE) {
        canvas.SetColour(GetBkColor(dc));
        const LONG left = pango_layout_get_width(layout) >= 0 && !(format & DT_SINGLELINE) ? rect.left : at.x;
        const LONG width = left == at.x ? extent.cx : rect.right - rect.left;
        cairo_rectangle(cr, left, at.y, width, extent.cy);
        cairo_fill(cr);
    }
    canvas.SetColour(GetTextColor(dc));
    // Underlines are shapes of less than a pixel: drawn unsmoothed they could vanish.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    cairo_move_to(cr, at.x, at.y);
    // A bottom-up bitmap draws through a flipped matrix, which the layout must follow; updating costs the layout
    // its cached shaping, so it is done only then.
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    const bool flipped = matrix.yy < 0;
    if (flipped) {
        pango_cairo_update_layout(cr, layout);
    }
    pango_cairo_show_layout(cr, layout);
    return flipped;
}

}  // namespace

int DrawText(HDC dc, std::wstring_view text, RECT* rect, UINT format) {
    if (!dc || !rect) {
        return 0;
    }
    const LOGFONT font = detail::FontOf(dc);
    const Prefixed shown = (format & DT_NOPREFIX) ? Prefixed{std::wstring(text)} : StripPrefixes(text);
    auto& pango = detail::SharedPango();
    // Held until return, as the layout and context are not for concurrent use. The mutex is not
    // recursive, so MeasureText and MeasureFont, which take it themselves, must not be called from
    // here on.
    std::lock_guard lock(pango.mutex);
    const detail::Layout layout = detail::NewLayout(pango, font, WideToUtf8(shown.text));
    if (shown.underlined != std::wstring::npos && !(format & DT_HIDEPREFIX)) {
        Underline(layout.get(), shown.text, shown.underlined);
    }
    // A measured text keeps its whole extent: the ellipses apply to drawing only.
    SetWrapping(layout.get(), *rect, (format & DT_CALCRECT) ? format & ~kEllipses : format);
    SetTabs(pango, layout.get(), font, format);
    SIZE extent;
    pango_layout_get_pixel_size(layout.get(), &extent.cx, &extent.cy);
    if (shown.text.empty()) {
        extent.cx = 0;
    }
    if (format & DT_CALCRECT) {
        rect->right = rect->left + extent.cx;
        rect->bottom = rect->top + extent.cy;
        return extent.cy;
    }
    const POINT at = Placement(layout.get(), *rect, format, extent);
    if (Paint(dc, layout.get(), *rect, format, at, extent)) {
        // The update put the flipped matrix on the shared context, where later layouts would pick
        // it up.
        pango_context_set_matrix(pango.context, nullptr);
    }
    // For text of 14 pixels centred in a height of 20 this is 3 + 14 = 17; without vertical
    // placement it is 14.
    return (format & (DT_VCENTER | DT_BOTTOM)) && (format & DT_SINGLELINE) ? at.y - rect->top + extent.cy : extent.cy;
}

}  // namespace plat
