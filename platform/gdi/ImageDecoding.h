#pragma once

#include <cstddef>

#include "platform/gdi/Bitmap.h"

// Decodes a picture held in memory, PNG or JPEG as its first bytes tell, into a new bitmap; null for any other
// format, damaged data or a picture of more pixels than kMaxDecodedPixels.
plat::HBITMAP LoadImageFromMemory(const void* bytes, std::size_t count);

namespace plat {

// Pictures come from other users and servers; a header claiming a huge size would otherwise reserve gigabytes
// before a single pixel is checked. 8192 x 8192 is far above any picture that a row or a viewer shows.
constexpr std::size_t kMaxDecodedPixels = std::size_t{8192} * 8192;

}  // namespace plat
