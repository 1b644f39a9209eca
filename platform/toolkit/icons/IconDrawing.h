#pragma once

#include "platform/gdi/DeviceContext.h"
#include "platform/toolkit/icons/Icon.h"

namespace plat {

constexpr UINT DI_NORMAL = 0x0003;

// Draws the icon with its alpha at the size (0: the icon's own), scaled by averaging when it differs.
bool DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH flickerFree, UINT flags);
bool DrawIcon(HDC dc, int x, int y, HICON icon);

}  // namespace plat
