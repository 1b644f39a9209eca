#pragma once

#include <cstddef>

#include "platform/gdi/Bitmap.h"

namespace plat {

// A baseline or progressive JPEG in grey or colour as opaque 32-bit pixels; null when libjpeg-turbo refuses it
// (CMYK among others) or it has more than kMaxDecodedPixels. Damage that the decoder only warns about (a few
// stray bytes, a missing end) still gives the picture, as image viewers show it.
HBITMAP DecodeJpeg(const void* bytes, std::size_t count);

}  // namespace plat
