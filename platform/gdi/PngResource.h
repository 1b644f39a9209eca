#pragma once

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Colour.h"

namespace plat {

// The program's resource "PNG" `id` decoded as DecodePngFromMemory does it. With a `background` colour (up to
// 0xFFFFFF) every pixel is laid onto it in a 24-bit bitmap; without one (CLR_NONE) a 32-bit bitmap keeps the alpha,
// multiplied into the colours when `premultiply` asks. Null when the resource is missing, empty or not a PNG.
HBITMAP LoadPngResource(WORD id, COLORREF background, bool premultiply);

}  // namespace plat
