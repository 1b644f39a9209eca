#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <string>

#include "foundation/vocabulary/TextConvert.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Shapes.h"
#include "platform/toolkit/text/DrawText.h"
#include "platform/toolkit/text/PangoText.h"
#include "platform/toolkit/text/SystemParameters.h"

namespace {

using namespace plat;

// A contact row as the list draws it: the bold name and the status line beneath, each cut with an ellipsis.
const std::wstring kName = L"Margarethe Vandersloot-Ekström\t(Dispatch, north sector)";
const std::wstring kStatus = L"Available — on patrol until 18:00, call on channel 4 for anything urgent";
constexpr UINT kFormat = DT_END_ELLIPSIS | DT_NOPREFIX | DT_NOCLIP | DT_EXPANDTABS | DT_SINGLELINE;
constexpr int kWidth = 220;

struct Row {
    HBITMAP bitmap = CreateCompatibleBitmap(nullptr, kWidth, 40);
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT bold;
    HFONT regular;

    Row() {
        SelectObject(dc, bitmap);
        LOGFONT font = MessageFont();
        regular = CreateFontIndirect(&font);
        font.lfWeight = FW_BOLD;
        bold = CreateFontIndirect(&font);
        SetBkMode(dc, TRANSPARENT);
    }
    ~Row() {
        DeleteDC(dc);
        DeleteObject(bitmap);
        DeleteFont(bold);
        DeleteFont(regular);
    }
};

void DrawTextContactRow(benchmark::State& state) {
    Row row;
    for (auto _ : state) {
        RECT name{4, 2, kWidth - 4, 20};
        SelectFont(row.dc, row.bold);
        DrawText(row.dc, kName, &name, kFormat);
        RECT status{4, 20, kWidth - 4, 38};
        SelectFont(row.dc, row.regular);
        DrawText(row.dc, kStatus, &status, kFormat);
    }
}
BENCHMARK(DrawTextContactRow);

// The same two layouts drawn with pango directly, with the same font map and options: what DrawText costs above
// pango itself.
void RawPangoContactRow(benchmark::State& state) {
    Row row;
    auto& pango = detail::SharedPango();
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(row.bitmap->pixels.data()), CAIRO_FORMAT_ARGB32, kWidth, 40, kWidth * 4);
    const std::string name = WideToUtf8(kName);
    const std::string status = WideToUtf8(kStatus);
    LOGFONT font = MessageFont();
    const detail::Description regular = detail::Describe(font, 12);
    font.lfWeight = FW_BOLD;
    const detail::Description bold = detail::Describe(font, 12);
    PangoTabArray* tabs = pango_tab_array_new_with_positions(1, true, PANGO_TAB_LEFT, 56);
    for (auto _ : state) {
        std::lock_guard lock(pango.mutex);
        cairo_t* cr = cairo_create(surface);
        for (const auto& [text, description, y] :
             {std::tuple{&name, bold.get(), 2}, std::tuple{&status, regular.get(), 20}}) {
            PangoLayout* layout = pango_layout_new(pango.context);
            pango_layout_set_font_description(layout, description);
            pango_layout_set_text(layout, text->data(), static_cast<int>(text->size()));
            pango_layout_set_single_paragraph_mode(layout, true);
            pango_layout_set_width(layout, (kWidth - 8) * PANGO_SCALE);
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
            pango_layout_set_tabs(layout, tabs);
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_move_to(cr, 4, y);
            pango_cairo_show_layout(cr, layout);
            g_object_unref(layout);
        }
        cairo_destroy(cr);
    }
    pango_tab_array_free(tabs);
    cairo_surface_destroy(surface);
}
BENCHMARK(RawPangoContactRow);

}  // namespace
