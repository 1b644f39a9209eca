/*
 * Draws one line of caption text, creating the caption font of the non-client metrics for the call
 * and removing it again before returning.
 */
#include "platform/toolkit/text/CaptionText.h"

#include "platform/toolkit/text/DrawText.h"
#include "platform/toolkit/text/SystemParameters.h"

namespace plat::detail {

void DrawCaptionText(HDC dc, const RECT& bar, const std::wstring& text, bool active) {
    constexpr int kPadding = 6;
    NONCLIENTMETRICS metrics;
    SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    const HFONT font = CreateFontIndirect(&metrics.lfCaptionFont);
    const HFONT previous = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    RECT rect{bar.left + kPadding, bar.top, bar.right - kPadding, bar.bottom};
    DrawText(dc, text, &rect, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
    // The old font goes back first, so the context is not left with a handle the font table has
    // forgotten.
    SelectObject(dc, previous);
    DeleteFont(font);
}

}  // namespace plat::detail
