#pragma once

// How the menus size and paint a plain item, for owners that draw their own items alike: the text in the menus'
// font and colours, a column on its left for a mark (the check, or the owner's image) and room on its right.

#include <string>

#include "platform/gdi/DeviceContext.h"

namespace plat {

// The width of the mark column left of an item's text, and of the margin right of it.
constexpr LONG kMenuMarkColumn = 20;

// The size the menus give an item of `text`.
SIZE MeasureMenuItem(const std::wstring& text);
// The item's background (the selection's colour while selected, else the menu's) and its text right of the mark
// column, grey when disabled; the letter after '&' underlined.
void DrawMenuItemFace(HDC dc, const std::wstring& text, const RECT& rect, bool selected, bool enabled);

}  // namespace plat
