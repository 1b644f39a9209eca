#include "platform/gdi/Bitmap.h"

#include <memory>

namespace plat {

void DeleteObject(HBITMAP bitmap) {
    delete bitmap;
}

int GetObject(HBITMAP bitmap, int size, BITMAP* out) {
    if (!bitmap || !out || size < static_cast<int>(sizeof(BITMAP))) {
        return 0;
    }
    *out = BITMAP{0, bitmap->width, bitmap->height, bitmap->width * 4, 1, 32, bitmap->pixels.data()};
    return sizeof(BITMAP);
}

namespace detail {

HBITMAP NewBitmap(LONG width, LONG height) {
    if (width < 1 || height < 1 || std::size_t(width) * std::size_t(height) > kMaxBitmapPixels) {
        return nullptr;
    }
    auto bitmap = std::make_unique<BitmapObject>();
    bitmap->width = width;
    bitmap->height = height;
    bitmap->pixels.resize(std::size_t(width) * std::size_t(height));
    return bitmap.release();
}

}  // namespace detail

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, HANDLE, DWORD) {
    if (!info || info->bmiHeader.biBitCount != 32 || info->bmiHeader.biHeight == 0) {
        return nullptr;
    }
    const LONG height = info->bmiHeader.biHeight;
    HBITMAP bitmap = detail::NewBitmap(info->bmiHeader.biWidth, height < 0 ? -height : height);
    if (!bitmap) {
        return nullptr;
    }
    bitmap->bottomUp = height > 0;
    if (bits) {
        *bits = bitmap->pixels.data();
    }
    return bitmap;
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
    HBITMAP bitmap = detail::NewBitmap(width, height);
    if (bitmap) {
        bitmap->pixels.assign(bitmap->pixels.size(), 0xFF000000);
    }
    return bitmap;
}

}  // namespace plat
