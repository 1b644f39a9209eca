#pragma once

// Drawing shared by the controls: their font and text colours, and one line of text.

#include <string_view>

#include "platform/gdi/DeviceContext.h"
#include "platform/toolkit/text/DrawText.h"
#include "platform/toolkit/text/Font.h"

namespace plat::detail {

// Selects the control's font (the message font when it has none), a transparent background and `colour` (a system
// colour index) for text.
void PrepareText(HDC dc, HFONT font, int colour);
// One line of text without prefixes from `rect`'s corner (or aligned within it by `align`, DT_ flags).
void DrawLine(HDC dc, std::wstring_view text, RECT rect, UINT align = 0);
// Fills a rectangle with a system colour.
void Fill(HDC dc, const RECT& rect, int colour);

}  // namespace plat::detail
