#pragma once

#include <cstddef>

#include "platform/gdi/Bitmap.h"

namespace plat {

// A PNG of any colour type and depth as 32-bit pixels (palette, grey and 16-bit samples converted, transparency
// kept); null when libpng refuses it or it has more than kMaxDecodedPixels.
HBITMAP DecodePng(const void* bytes, std::size_t count);

}  // namespace plat
