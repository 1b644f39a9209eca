#pragma once

#include <cstddef>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Colour.h"

namespace plat {

// PNG bytes of any colour type and depth (palette transparency and grey included) as a new top-down DIB section.
// With a `background` colour (up to 0xFFFFFF) the picture is laid onto it in a 24-bit section; without one
// (CLR_NONE) it keeps its alpha in a 32-bit section, straight or, when `premultiply` asks, premultiplied. The size
// goes to `width` and `height` where given. Null for empty, damaged or non-PNG data and beyond kMaxDecodedPixels.
HBITMAP DecodePngFromMemory(const void* bytes, std::size_t size, int* width, int* height, COLORREF background,
                            bool premultiply);

// Straight-alpha pixels laid onto the background in a new top-down 24-bit DIB section of their size.
HBITMAP FlattenIntoDib(const BitmapObject& picture, COLORREF background);

}  // namespace plat
