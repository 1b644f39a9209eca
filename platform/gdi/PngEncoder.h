#pragma once

#include <string>

#include "platform/gdi/Bitmap.h"

namespace plat {

// The bitmap (straight alpha) as a PNG with an alpha channel; empty when libpng fails.
std::string EncodePng(const BitmapObject& bitmap);

}  // namespace plat
