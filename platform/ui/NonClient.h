#pragma once

// The frame of a window as the default handling of WM_NCPAINT draws it: the edges its styles give and, for a
// caption, a plain bar in the caption colour.

#include <string>

#include "platform/gdi/DeviceContext.h"
#include "platform/ui/Messages.h"

namespace plat::detail {

void PaintFrame(HWND hwnd);

// Captions show their window's text through the painter the toolkit, which has the fonts, sets; without one they
// show none. `bar` is the caption bar in the context's coordinates.
using CaptionTextPainter = void (*)(HDC dc, const RECT& bar, const std::wstring& text, bool active);
void SetCaptionTextPainter(CaptionTextPainter painter);

}  // namespace plat::detail
