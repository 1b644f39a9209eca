#pragma once

// Text through a device context: its selected font (the message font while none is) measured with pango.

#include <string_view>

#include "platform/gdi/DeviceContext.h"
#include "platform/toolkit/text/TextMeasure.h"
#include "platform/ui/Painting.h"

namespace plat {

bool GetTextExtentPoint32(HDC dc, std::wstring_view text, SIZE* size);
bool GetTextMetrics(HDC dc, TEXTMETRIC* metrics);

namespace detail {

// The font selected into the context, else the message font.
LOGFONT FontOf(HDC dc);

}  // namespace detail

}  // namespace plat
