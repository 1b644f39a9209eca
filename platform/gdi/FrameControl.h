#pragma once

#include "platform/gdi/DeviceContext.h"

namespace plat {

constexpr UINT DFC_CAPTION = 1;
constexpr UINT DFC_SCROLL = 3;
constexpr UINT DFC_BUTTON = 4;

constexpr UINT DFCS_CAPTIONCLOSE = 0x0000;
constexpr UINT DFCS_SCROLLUP = 0x0000;
constexpr UINT DFCS_SCROLLDOWN = 0x0001;
constexpr UINT DFCS_SCROLLLEFT = 0x0002;
constexpr UINT DFCS_SCROLLRIGHT = 0x0003;
constexpr UINT DFCS_SCROLLCOMBOBOX = 0x0005;
constexpr UINT DFCS_BUTTONCHECK = 0x0000;
constexpr UINT DFCS_BUTTONRADIO = 0x0004;
constexpr UINT DFCS_BUTTONPUSH = 0x0010;
constexpr UINT DFCS_INACTIVE = 0x0100;
constexpr UINT DFCS_PUSHED = 0x0200;
constexpr UINT DFCS_CHECKED = 0x0400;
// Leaves the background as it is: only the glyph, and the face while hot or pushed.
constexpr UINT DFCS_TRANSPARENT = 0x0800;
constexpr UINT DFCS_HOT = 0x1000;
constexpr UINT DFCS_FLAT = 0x4000;

// The classic controls' parts in the system colours: push buttons, check boxes and radio buttons (DFC_BUTTON),
// the close button of a caption (DFC_CAPTION) and the arrow buttons of scroll bars, up-down controls and combo
// boxes (DFC_SCROLL). False for another kind.
bool DrawFrameControl(HDC dc, RECT* rect, UINT kind, UINT state);

}  // namespace plat
