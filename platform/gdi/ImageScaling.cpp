/*
 * Scales a picture with StretchBlt between two memory device contexts, on premultiplied colours
 * that are turned back to straight alpha afterwards.
 */
#include "platform/gdi/ImageScaling.h"

#include <memory>

#include "platform/gdi/AlphaPixels.h"
#include "platform/gdi/Blit.h"

namespace plat {

HBITMAP ScaleImage(const BitmapObject& picture, LONG width, LONG height) {
    std::unique_ptr<BitmapObject> scaled(detail::NewBitmap(width, height));
    if (!scaled || picture.width <= 0 || picture.height <= 0) {
        return nullptr;
    }
    // Premultiply works in place, so it gets a copy and the caller's picture stays as it was.
    BitmapObject source = picture;
    Premultiply(source.pixels);
    HDC from = CreateCompatibleDC(nullptr);
    HDC to = CreateCompatibleDC(nullptr);
    SelectObject(from, &source);
    SelectObject(to, scaled.get());
    SetStretchBltMode(to, HALFTONE);
    StretchBlt(to, 0, 0, width, height, from, 0, 0, source.width, source.height, SRCCOPY);
    DeleteDC(to);
    DeleteDC(from);
    Unpremultiply(scaled->pixels);
    return scaled.release();
}

}  // namespace plat
