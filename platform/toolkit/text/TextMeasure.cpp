/*
 * Measures a text or a font without a device context. Both functions hold the shared pango mutex
 * while they work, so a caller must not already hold it.
 */
#include "platform/toolkit/text/TextMeasure.h"

#include <algorithm>
#include <cmath>

#include "foundation/vocabulary/TextConvert.h"
#include "platform/toolkit/text/PangoText.h"

namespace plat {

SIZE MeasureText(const LOGFONT& font, std::wstring_view text) {
    auto& pango = detail::SharedPango();
    std::lock_guard lock(pango.mutex);
    const detail::Layout layout = detail::NewLayout(pango, font, WideToUtf8(text));
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout.get(), &width, &height);
    return {width, height};
}

TEXTMETRIC MeasureFont(const LOGFONT& font) {
    auto& pango = detail::SharedPango();
    std::lock_guard lock(pango.mutex);
    const double characterHeight = detail::CharacterHeight(pango, font);
    const detail::FontMetrics metrics = detail::MetricsOf(pango, detail::Describe(font, characterHeight).get());
    TEXTMETRIC text;
    text.tmAscent = metrics.ascent;
    text.tmDescent = metrics.descent;
    text.tmHeight = metrics.ascent + metrics.descent;
    // The part of the line height beyond the em size: a height of 14 for a 12 pixel font gives 2,
    // and rounding cannot take it below zero.
    text.tmInternalLeading = std::max<LONG>(0, text.tmHeight - static_cast<LONG>(std::lround(characterHeight)));
    text.tmAveCharWidth = metrics.averageWidth;
    // The em size serves as the widest character; no glyph is measured for it.
    text.tmMaxCharWidth = static_cast<LONG>(std::lround(characterHeight));
    text.tmWeight = font.lfWeight == 0 ? FW_NORMAL : font.lfWeight;
    return text;
}

}  // namespace plat
