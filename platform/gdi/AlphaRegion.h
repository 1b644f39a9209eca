#pragma once

#include <cstdint>

#include "platform/gdi/RegionData.h"

namespace plat::detail {

// The region of the pixels (0xAARRGGBB, rows without padding) that are not wholly transparent: what a window shows
// of a picture with alpha where the display cannot blend it.
RegionData AlphaRegion(const std::uint32_t* pixels, LONG width, LONG height);

}  // namespace plat::detail
