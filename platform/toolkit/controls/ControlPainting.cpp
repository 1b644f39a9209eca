/*
 * Small drawing helpers that set up a device context's text state, draw one line and fill a
 * rectangle, taking system colour indexes rather than colour values.
 */
#include "platform/toolkit/controls/ControlPainting.h"

#include "platform/gdi/Colour.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Shapes.h"
#include "platform/toolkit/text/DrawText.h"

namespace plat::detail {

void PrepareText(HDC dc, HFONT font, int colour) {
    SelectFont(dc, font ? font : GetStockFont(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(colour));
}

void DrawLine(HDC dc, std::wstring_view text, RECT rect, UINT align) {
    // DT_NOCLIP lets text longer than the rectangle run past its edge.
    DrawText(dc, text, &rect, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP | align);
}

void Fill(HDC dc, const RECT& rect, int colour) {
    FillRect(dc, &rect, GetSysColorBrush(colour));
}

}  // namespace plat::detail
