#pragma once

#include <cstdint>
#include <vector>

#include "platform/kernel/Types.h"

namespace plat {

// A bitmap of the layer: its size and 32-bit pixels, rows from the top, each pixel 0xAARRGGBB with straight
// (not premultiplied) alpha. A handle owns its bitmap until DeleteObject.
struct BitmapObject {
    LONG width = 0;
    LONG height = 0;
    std::vector<std::uint32_t> pixels;
};
using HBITMAP = BitmapObject*;

// Frees the bitmap; a null handle is ignored.
void DeleteObject(HBITMAP bitmap);

}  // namespace plat
