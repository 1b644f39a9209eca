#pragma once

#include <string>

#include "platform/gdi/DeviceContext.h"

namespace plat::detail {

// A window's caption text in the caption font and colour, left in the bar and cut with an ellipsis.
void DrawCaptionText(HDC dc, const RECT& bar, const std::wstring& text, bool active);

}  // namespace plat::detail
