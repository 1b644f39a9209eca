#pragma once

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Colour.h"

namespace plat {

// The program's resource "PNG" `id` decoded into a 32-bit bitmap. With a `background` colour (a value up to
// 0xFFFFFF) every pixel is laid onto it and comes out opaque; without one (CLR_NONE) the alpha stays, multiplied
// into the colours when `premultiply` asks. Null when the resource is missing, empty or not a PNG.
HBITMAP LoadPngResource(WORD id, COLORREF background, bool premultiply);

}  // namespace plat
