#pragma once

#include <string_view>

#include "platform/gdi/DeviceContext.h"

namespace plat {

constexpr UINT DT_TOP = 0x00000000;
constexpr UINT DT_LEFT = 0x00000000;
constexpr UINT DT_CENTER = 0x00000001;
constexpr UINT DT_RIGHT = 0x00000002;
constexpr UINT DT_VCENTER = 0x00000004;
constexpr UINT DT_BOTTOM = 0x00000008;
constexpr UINT DT_WORDBREAK = 0x00000010;
constexpr UINT DT_SINGLELINE = 0x00000020;
constexpr UINT DT_EXPANDTABS = 0x00000040;
constexpr UINT DT_NOCLIP = 0x00000100;
constexpr UINT DT_CALCRECT = 0x00000400;
constexpr UINT DT_NOPREFIX = 0x00000800;
constexpr UINT DT_EDITCONTROL = 0x00002000;
constexpr UINT DT_PATH_ELLIPSIS = 0x00004000;
constexpr UINT DT_END_ELLIPSIS = 0x00008000;
constexpr UINT DT_WORD_ELLIPSIS = 0x00040000;
constexpr UINT DT_HIDEPREFIX = 0x00100000;

// Draws text in the rectangle with the selected font, text colour and background mode; returns the text's height
// (with DT_VCENTER or DT_BOTTOM, from the rectangle's top to the text's bottom), 0 on failure.
// - "&x" underlines x and "&&" stands for "&", unless DT_NOPREFIX (DT_HIDEPREFIX: no underline).
// - DT_SINGLELINE keeps line breaks on one line (and alone allows DT_VCENTER and DT_BOTTOM); otherwise lines
//   break at line breaks and, with DT_WORDBREAK, between words (DT_EDITCONTROL: within a word too long for a line).
// - The ellipses shorten what does not fit: at the end (DT_END_ELLIPSIS, DT_WORD_ELLIPSIS) or in the middle
//   (DT_PATH_ELLIPSIS).
// - DT_EXPANDTABS sets tab stops every eight average character widths.
// - DT_CALCRECT draws nothing: it sets the rectangle's right and bottom to the text's extent (a multi-line text
//   broken at the rectangle's width); an empty text is one line high and no wide.
// - Drawing is clipped to the rectangle unless DT_NOCLIP.
int DrawText(HDC dc, std::wstring_view text, RECT* rect, UINT format);

}  // namespace plat
