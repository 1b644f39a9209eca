#pragma once

#include <string_view>

#include "platform/toolkit/text/Font.h"

namespace plat {

struct TEXTMETRIC {
    LONG tmHeight = 0;
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    LONG tmInternalLeading = 0;
    LONG tmExternalLeading = 0;
    LONG tmAveCharWidth = 0;
    LONG tmMaxCharWidth = 0;
    LONG tmWeight = 0;
};

// Measures with pango at 96 DPI in DejaVu Sans, whatever face the font names; the height and weight and the
// italic flag of the font count. Safe on every thread.
SIZE MeasureText(const LOGFONT& font, std::wstring_view text);
TEXTMETRIC MeasureFont(const LOGFONT& font);

}  // namespace plat
