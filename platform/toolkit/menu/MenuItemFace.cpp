/*
 * Gives the size and the common look of a plain menu item, so that menus and owners drawing their
 * own items match.
 */
#include "platform/toolkit/menu/MenuItemFace.h"

#include "platform/toolkit/controls/ControlPainting.h"
#include "platform/toolkit/text/DrawText.h"
#include "platform/toolkit/text/SystemParameters.h"
#include "platform/toolkit/text/TextMeasure.h"

namespace plat {

SIZE MeasureMenuItem(const std::wstring& text) {
    const LOGFONT font = MessageFont();
    // Text 50 wide gives 50 + 3 * 20 = 110; drawing takes two columns off, leaving 70 for the
    // text.
    return {MeasureText(font, text).cx + 3 * kMenuMarkColumn, MeasureFont(font).tmHeight + 6};
}

void DrawMenuItemFace(HDC dc, const std::wstring& text, const RECT& rect, bool selected, bool enabled) {
    detail::Fill(dc, rect, selected ? COLOR_HIGHLIGHT : COLOR_MENU);
    // Disabled is tested first, so a selected disabled item still has grey text.
    detail::PrepareText(dc, nullptr, !enabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    RECT textRect{rect.left + kMenuMarkColumn, rect.top, rect.right - kMenuMarkColumn, rect.bottom};
    DrawText(dc, text, &textRect, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
}

}  // namespace plat
