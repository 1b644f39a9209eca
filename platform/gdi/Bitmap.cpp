/*
 * Creates, describes and frees bitmaps, and copies between the two stores of a 24-bit section.
 * CreateDIBSection and CreateCompatibleBitmap both allocate through NewBitmap, which holds the
 * size check. A filled `packed` is what marks a bitmap as 24-bit: GetObject then reports those
 * bytes, and the two copy functions do nothing without them.
 */
#include "platform/gdi/Bitmap.h"

#include <memory>

namespace plat {
namespace {

// The bytes of a 24-bit row rounded up to a multiple of four: 5 pixels take 15 bytes, and 18 / 4 *
// 4 gives 16.
LONG PackedStride(LONG width) {
    return (width * 3 + 3) / 4 * 4;
}

}  // namespace

void DeleteObject(HBITMAP bitmap) {
    delete bitmap;
}

int GetObject(HBITMAP bitmap, int size, BITMAP* out) {
    if (!bitmap || !out || size < static_cast<int>(sizeof(BITMAP))) {
        return 0;
    }
    if (bitmap->packed.empty()) {
        *out = BITMAP{0, bitmap->width, bitmap->height, bitmap->width * 4, 1, 32, bitmap->pixels.data()};
    } else {
        *out = BITMAP{0, bitmap->width, bitmap->height, PackedStride(bitmap->width), 1, 24, bitmap->packed.data()};
    }
    return sizeof(BITMAP);
}

namespace detail {

HBITMAP NewBitmap(LONG width, LONG height) {
    // The sides are tested first, as a negative one would turn into a huge size_t. The product is
    // taken in size_t because two large sides would exceed the range of LONG.
    if (width < 1 || height < 1 || std::size_t(width) * std::size_t(height) > kMaxBitmapPixels) {
        return nullptr;
    }
    auto bitmap = std::make_unique<BitmapObject>();
    bitmap->width = width;
    bitmap->height = height;
    bitmap->pixels.resize(std::size_t(width) * std::size_t(height));
    return bitmap.release();
}

void PixelsFromBits(BitmapObject& bitmap) {
    const LONG stride = PackedStride(bitmap.width);
    for (LONG row = 0; row < bitmap.height && !bitmap.packed.empty(); ++row) {
        const std::uint8_t* from = &bitmap.packed[std::size_t(row) * stride];
        std::uint32_t* to = &bitmap.pixels[std::size_t(row) * bitmap.width];
        for (LONG x = 0; x < bitmap.width; ++x, from += 3) {
            // The bytes lie B, G, R, so 0x10 0x20 0x30 becomes 0xFF302010. Alpha is set to 255
            // because the bits carry none.
            to[x] = 0xFF000000 | std::uint32_t{from[2]} << 16 | std::uint32_t{from[1]} << 8 | from[0];
        }
    }
}

// Drops the alpha byte and leaves the padding at the end of each row untouched.
void BitsFromPixels(BitmapObject& bitmap) {
    const LONG stride = PackedStride(bitmap.width);
    for (LONG row = 0; row < bitmap.height && !bitmap.packed.empty(); ++row) {
        const std::uint32_t* from = &bitmap.pixels[std::size_t(row) * bitmap.width];
        std::uint8_t* to = &bitmap.packed[std::size_t(row) * stride];
        for (LONG x = 0; x < bitmap.width; ++x, to += 3) {
            to[0] = static_cast<std::uint8_t>(from[x]);
            to[1] = static_cast<std::uint8_t>(from[x] >> 8);
            to[2] = static_cast<std::uint8_t>(from[x] >> 16);
        }
    }
}

}  // namespace detail

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, HANDLE, DWORD) {
    const WORD depth = info ? info->bmiHeader.biBitCount : 0;
    if ((depth != 32 && depth != 24) || info->bmiHeader.biHeight == 0) {
        return nullptr;
    }
    const LONG height = info->bmiHeader.biHeight;
    HBITMAP bitmap = detail::NewBitmap(info->bmiHeader.biWidth, height < 0 ? -height : height);
    if (!bitmap) {
        return nullptr;
    }
    // The height is stored positive, so this flag alone tells which way the rows run.
    bitmap->bottomUp = height > 0;
    if (depth == 24) {
        bitmap->packed.resize(std::size_t(PackedStride(bitmap->width)) * std::size_t(bitmap->height));
    }
    if (bits) {
        *bits = depth == 24 ? static_cast<void*>(bitmap->packed.data()) : bitmap->pixels.data();
    }
    return bitmap;
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
    HBITMAP bitmap = detail::NewBitmap(width, height);
    if (bitmap) {
        // NewBitmap leaves zeros, which are clear; this makes them opaque black.
        bitmap->pixels.assign(bitmap->pixels.size(), 0xFF000000);
    }
    return bitmap;
}

}  // namespace plat
