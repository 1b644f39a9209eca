/*
 * Measures a font's dialog base units, and converts rectangles from dialog units to pixels with
 * the units stored in a dialog's state.
 */
#include "platform/kernel/MulDiv.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/toolkit/dialog/DialogState.h"
#include "platform/toolkit/text/DeviceContext.h"

namespace plat {

SIZE DialogBaseUnits(HFONT font) {
    HDC dc = GetDC(nullptr);
    SelectFont(dc, font);
    SIZE letters;
    GetTextExtentPoint32(dc, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", &letters);
    TEXTMETRIC metrics;
    GetTextMetrics(dc, &metrics);
    ReleaseDC(nullptr, dc);
    // The average width of the 52 letters, rounded: 338 pixels give 13, then (13 + 1) / 2 = 7 for
    // an average of 6.5.
    return {(letters.cx / 26 + 1) / 2, metrics.tmHeight};
}

LONG GetDialogBaseUnits() {
    const SIZE units = DialogBaseUnits(GetStockFont(DEFAULT_GUI_FONT));
    return static_cast<LONG>(MAKELPARAM(units.cx, units.cy));
}

bool MapDialogRect(HWND dialog, RECT* rect) {
    auto state = detail::DialogStateOf(dialog);
    if (!state || !rect) {
        return false;
    }
    const SIZE units = state->baseUnits;
    // A horizontal unit is a quarter of the base width, a vertical one an eighth of the base
    // height: with a base of 7 by 15, 50 across become 88 pixels and 16 down become 30.
    rect->left = MulDiv(rect->left, units.cx, 4);
    rect->right = MulDiv(rect->right, units.cx, 4);
    rect->top = MulDiv(rect->top, units.cy, 8);
    rect->bottom = MulDiv(rect->bottom, units.cy, 8);
    return true;
}

}  // namespace plat
