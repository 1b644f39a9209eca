#pragma once

#include <string>

#include "platform/gdi/Bitmap.h"

namespace plat {

// The bitmap's colours (alpha dropped) as a baseline JPEG of the quality (1 to 100); empty when libjpeg-turbo
// fails.
std::string EncodeJpeg(const BitmapObject& bitmap, int quality);

}  // namespace plat
