/*
 * Turns PNG bytes into a bitmap handle and settles what becomes of the alpha: laid onto a
 * background colour, kept straight or premultiplied. DecodePngFromMemory owns the decoded 32-bit
 * picture until it hands it on or has flattened it into a new section.
 */
#include "platform/gdi/PngDecoding.h"

#include <memory>

#include "platform/gdi/AlphaPixels.h"
#include "platform/gdi/PngDecoder.h"

namespace plat {
namespace {

// COLORREF is 0x00BBGGRR, pixels are 0xAARRGGBB.
std::uint32_t PixelColour(COLORREF colour) {
    // RGB(255, 128, 0), held as 0x000080FF, becomes 0x00FF8000; the top byte stays zero.
    return std::uint32_t{GetRValue(colour)} << 16 | std::uint32_t{GetGValue(colour)} << 8 | GetBValue(colour);
}

}  // namespace

HBITMAP FlattenIntoDib(const BitmapObject& picture, COLORREF background) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = picture.width;
    // The negative height makes the section top-down.
    info.bmiHeader.biHeight = -picture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    HBITMAP flat = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
    if (!flat) {
        return nullptr;
    }
    flat->pixels.assign(picture.PixelData(), picture.PixelData() + flat->pixels.size());
    FlattenOnto(flat->pixels.data(), flat->pixels.size(), PixelColour(background));
    detail::BitsFromPixels(*flat);
    return flat;
}

HBITMAP DecodePngFromMemory(const void* bytes, std::size_t size, int* width, int* height, COLORREF background,
                            bool premultiply) {
    if (!bytes || size == 0) {
        return nullptr;
    }
    std::unique_ptr<BitmapObject> decoded(DecodePng(bytes, size));
    if (!decoded) {
        return nullptr;
    }
    if (width) {
        *width = decoded->width;
    }
    if (height) {
        *height = decoded->height;
    }
    // CLR_NONE lies above 0xFFFFFF and passes by. Once flattened, no alpha is left, so
    // `premultiply` has no say here.
    if (background <= 0xFFFFFF) {
        return FlattenIntoDib(*decoded, background);
    }
    if (premultiply) {
        Premultiply(decoded->pixels);
    }
    return decoded.release();
}

}  // namespace plat
