/*
 * Turns one frame of an animation strip into an icon by way of a temporary bitmap copy, which is
 * deleted here on the way out.
 */
#include "ui/shell/tray/FrameIcon.h"

#include "platform/gdi/Bitmap.h"
#include "ui/kit/drawing/CAnimation.h"

namespace shell {

plat::HICON FrameIcon(CAnimation& strip, int frame) {
    if (frame < 0 || frame >= strip.GetFrameCount()) {
        return nullptr;
    }
    const plat::HBITMAP bitmap = strip.CopyFrameBitmap(frame);
    if (bitmap == nullptr) {
        return nullptr;
    }
    plat::IconPixels pixels;
    pixels.width = bitmap->width;
    pixels.height = bitmap->height;
    const std::uint32_t* data = bitmap->PixelData();
    // Copies width times height pixels, so `pixels` stands alone once the bitmap is deleted.
    pixels.argb.assign(data, data + static_cast<std::size_t>(bitmap->width) * static_cast<std::size_t>(bitmap->height));
    plat::DeleteObject(bitmap);
    return plat::CreateIconFromPixels(pixels);
}

}  // namespace shell
