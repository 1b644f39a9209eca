/*
 * Times the drawing of a two-line contact row in three ways: by the toolkit's DrawText on a memory
 * bitmap, as a screen of rows in an owner-drawn list view, and by pango and cairo calls straight
 * into a bitmap of the same size. The first two share DrawContactRow, and the list's parent
 * procedure reaches the fonts through g_rowFonts, which the benchmark sets before it creates a
 * window. Setup and teardown stay outside the timed loops.
 */
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <string>

#include "foundation/vocabulary/TextConvert.h"
#include "platform/gdi/Colour.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Shapes.h"
#include "platform/toolkit/controls/ListView.h"
#include "platform/toolkit/controls/OwnerDraw.h"
#include "platform/toolkit/text/DrawText.h"
#include "platform/toolkit/text/PangoText.h"
#include "platform/toolkit/text/SystemParameters.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"

namespace {

using namespace plat;

// A contact row as the list draws it: the bold name and the status line beneath, each cut with an ellipsis.
const std::wstring kName = L"Margarethe Vandersloot-Ekström\t(Dispatch, north sector)";
const std::wstring kStatus = L"Available — on patrol until 18:00, call on channel 4 for anything urgent";
// The name holds a tab, so DT_EXPANDTABS matters; DT_SINGLELINE keeps each text on one line for
// DT_END_ELLIPSIS to cut.
constexpr UINT kFormat = DT_END_ELLIPSIS | DT_NOPREFIX | DT_NOCLIP | DT_EXPANDTABS | DT_SINGLELINE;
constexpr int kWidth = 220;

// Owns the bitmap, the memory context and both fonts, so pass it by reference: a copy would delete
// the same handles again.
struct Row {
    HBITMAP bitmap = CreateCompatibleBitmap(nullptr, kWidth, 40);
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT bold;
    HFONT regular;

    Row() {
        SelectObject(dc, bitmap);
        LOGFONT font = MessageFont();
        regular = CreateFontIndirect(&font);
        // Changed only after the regular font is made, since both fonts come from this one
        // description.
        font.lfWeight = FW_BOLD;
        bold = CreateFontIndirect(&font);
        SetBkMode(dc, TRANSPARENT);
    }
    ~Row() {
        // The context goes first, because the bitmap and a font may still be selected into it.
        DeleteDC(dc);
        DeleteObject(bitmap);
        DeleteFont(bold);
        DeleteFont(regular);
    }
};

// The two lines of a contact row in `rect`.
void DrawContactRow(HDC dc, const Row& fonts, const RECT& rect) {
    RECT name{rect.left + 4, rect.top + 2, rect.right - 4, rect.top + 20};
    SelectFont(dc, fonts.bold);
    DrawText(dc, kName, &name, kFormat);
    // In a list row whose top is at 120, the name gets 122 to 140 and the status 140 to 158.
    RECT status{rect.left + 4, rect.top + 20, rect.right - 4, rect.top + 38};
    SelectFont(dc, fonts.regular);
    DrawText(dc, kStatus, &status, kFormat);
}

void DrawTextContactRow(benchmark::State& state) {
    Row row;
    for (auto _ : state) {
        DrawContactRow(row.dc, row, {0, 0, kWidth, 40});
    }
}
BENCHMARK(DrawTextContactRow);

// The contact list's parent: rows of 40 pixels, each drawn as a contact row (selected rows highlighted).
const Row* g_rowFonts = nullptr;

LRESULT ContactListParent(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MEASUREITEM) {
        // As high as the bitmap of Row; a list 600 pixels high shows 600 / 40 = 15 rows.
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 40;
        return 1;
    }
    if (message == WM_DRAWITEM) {
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        // The fill comes before the text, which is drawn without a background of its own.
        FillRect(item.hDC, &item.rcItem,
                 GetSysColorBrush((item.itemState & ODS_SELECTED) ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        SetBkMode(item.hDC, TRANSPARENT);
        DrawContactRow(item.hDC, *g_rowFonts, item.rcItem);
        return 1;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// A screenful of owner-drawn rows: an owner-data list of 100000 contacts, 15 rows in view, painted whole through
// its back buffer.
void OwnerDrawnListScreenful(benchmark::State& state) {
    InitCommonControls();
    const Row fonts;
    // Set before the windows exist, since WM_DRAWITEM needs the fonts from the first paint on.
    g_rowFonts = &fonts;
    WNDCLASS parentClass;
    parentClass.lpfnWndProc = ContactListParent;
    parentClass.lpszClassName = L"BenchContactList";
    RegisterClass(&parentClass);
    const HWND parent =
        CreateWindowEx(0, L"BenchContactList", L"", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, 600, nullptr, 0, nullptr);
    const HWND list = CreateWindowEx(0, WC_LISTVIEW, L"",
                                     WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA | LVS_OWNERDRAWFIXED |
                                         LVS_NOCOLUMNHEADER | LVS_SHOWSELALWAYS,
                                     0, 0, kWidth, 600, parent, 1, nullptr);
    LVCOLUMN column;
    column.mask = LVCF_WIDTH;
    column.cx = kWidth;
    SendMessage(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    SendMessage(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_DOUBLEBUFFER | LVS_EX_FULLROWSELECT);
    // An owner-data list stores the count but no items; the parent draws the same two texts for
    // each row.
    SendMessage(list, LVM_SETITEMCOUNT, 100000, LVSICF_NOSCROLL);
    LVITEM selected;
    selected.state = selected.stateMask = LVIS_SELECTED;
    SendMessage(list, LVM_SETITEMSTATE, 3, reinterpret_cast<LPARAM>(&selected));
    for (auto _ : state) {
        InvalidateRect(list, nullptr, false);
        // Paints at once, inside the iteration, instead of leaving WM_PAINT to a message loop.
        UpdateWindow(list);
    }
    // Destroys the child list too, while the fonts and g_rowFonts are still valid.
    DestroyWindow(parent);
    g_rowFonts = nullptr;
}
BENCHMARK(OwnerDrawnListScreenful);

// The same two layouts drawn with pango directly, with the same font map and options: what DrawText costs above
// pango itself.
void RawPangoContactRow(benchmark::State& state) {
    Row row;
    auto& pango = detail::SharedPango();
    // Borrows the pixels of `row`, 220 * 4 = 880 bytes a line, so the surface has to go before
    // `row` does.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(row.bitmap->pixels.data()), CAIRO_FORMAT_ARGB32, kWidth, 40, kWidth * 4);
    // Converted once, before the loop, so the raw time has no conversion in it.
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
            // 212 pixels, as wide as the rectangles in DrawContactRow, in pango's units of 1/1024
            // pixel. Ellipsizing needs a width to cut at.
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
