#include "platform/gdi/PngResource.h"

#include "platform/gdi/AlphaPixels.h"
#include "platform/gdi/PngDecoder.h"
#include "platform/system/Resources.h"

namespace plat {
namespace {

BYTE Blend(std::uint32_t pixel, int shift, BYTE background) {
    const std::uint32_t alpha = pixel >> 24;
    const std::uint32_t colour = pixel >> shift & 0xFF;
    return static_cast<BYTE>((colour * alpha + background * (255 - alpha)) / 255);
}

void Flatten(BitmapObject& bitmap, COLORREF background) {
    for (auto& pixel : bitmap.pixels) {
        pixel = 0xFF000000u | std::uint32_t{Blend(pixel, 16, GetRValue(background))} << 16 |
                std::uint32_t{Blend(pixel, 8, GetGValue(background))} << 8 | Blend(pixel, 0, GetBValue(background));
    }
}

}  // namespace

HBITMAP LoadPngResource(WORD id, COLORREF background, bool premultiply) {
    const auto bytes = LoadResourceBytes("PNG", id);
    if (!bytes || bytes->empty()) {
        return nullptr;
    }
    HBITMAP bitmap = DecodePng(bytes->data(), bytes->size());
    if (!bitmap) {
        return nullptr;
    }
    if (background <= 0xFFFFFF) {
        Flatten(*bitmap, background);
    } else if (premultiply) {
        Premultiply(bitmap->pixels);
    }
    return bitmap;
}

}  // namespace plat
