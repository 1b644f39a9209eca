#pragma once

#include "platform/gdi/Bitmap.h"
#include "platform/ui/Messages.h"

class CBitmapImage;

namespace kit {

// A gallery thumbnail fitted into a box and framed twice in white: a smaller one whole and centred, a larger one
// its middle, and one more than twice the box's width its middle double extent scaled to half. Nothing for a
// picture without a bitmap. UI thread.
void DrawFramedThumbnail(plat::HDC dc, const CBitmapImage& picture, const plat::RECT& box);

}  // namespace kit
