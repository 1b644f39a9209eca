#pragma once

#include <cstddef>

#include "platform/gdi/Bitmap.h"

// Decodes a picture held in memory, PNG or JPEG as its first bytes tell, into a new bitmap (straight alpha); null,
// with a diagnostic line, for any other format, damaged data or a picture of more pixels than kMaxDecodedPixels.
plat::HBITMAP LoadImageFromMemory(const void* bytes, std::size_t count);

namespace plat {

// Pictures come from other users and servers; a header claiming a huge size would otherwise reserve gigabytes
// before a single pixel is checked. The size is checked against the bitmaps' limit before anything is allocated.
constexpr std::size_t kMaxDecodedPixels = kMaxBitmapPixels;

}  // namespace plat
