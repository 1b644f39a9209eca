#pragma once

#include "platform/gdi/Bitmap.h"

namespace plat {

// A new top-down bitmap of the picture (straight alpha) scaled to the size with a good filter, colours weighted
// by their alpha so that clear pixels do not darken the edges; null for a size of no pixels or beyond
// kMaxBitmapPixels.
HBITMAP ScaleImage(const BitmapObject& picture, LONG width, LONG height);

}  // namespace plat
