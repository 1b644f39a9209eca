/*
 * Measures text in a context's font by resolving the handle to a LOGFONT and passing that on to
 * the pango measuring functions.
 */
#include "platform/toolkit/text/DeviceContext.h"

#include "platform/toolkit/text/SystemParameters.h"

namespace plat {

namespace detail {

LOGFONT FontOf(HDC dc) {
    LOGFONT font;
    if (!dc || !GetFontInfo(GetCurrentFont(dc), &font)) {
        font = MessageFont();
    }
    return font;
}

}  // namespace detail

bool GetTextExtentPoint32(HDC dc, std::wstring_view text, SIZE* size) {
    if (!dc || !size) {
        return false;
    }
    const LOGFONT font = detail::FontOf(dc);
    *size = MeasureText(font, text);
    // The height is one line of the font, even where line breaks make the measured layout taller.
    size->cy = MeasureFont(font).tmHeight;
    return true;
}

bool GetTextMetrics(HDC dc, TEXTMETRIC* metrics) {
    if (!dc || !metrics) {
        return false;
    }
    *metrics = MeasureFont(detail::FontOf(dc));
    return true;
}

}  // namespace plat
