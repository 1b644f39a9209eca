#include "platform/gdi/PngDecoder.h"

#include <png.h>

#include <memory>
#include <string>

#include "platform/gdi/ImageDecoding.h"
#include "platform/kernel/Diagnostics.h"

namespace plat {
namespace {

// A side beyond this cannot fit the pixel limit and would not fit a LONG either.
constexpr png_uint_32 kMaxDimension = kMaxDecodedPixels;

HBITMAP Refuse(png_image& image, const std::string& why) {
    ReportDiagnostic("PNG picture refused: " + why);
    png_image_free(&image);
    return nullptr;
}

}  // namespace

// libpng's simplified reader keeps its error handling (setjmp) inside libpng, so that no jump crosses our frames.
HBITMAP DecodePng(const void* bytes, std::size_t count) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, count)) {
        return Refuse(image, image.message);
    }
    if (image.width > kMaxDimension || image.height > kMaxDimension) {
        return Refuse(image, "too many pixels");
    }
    std::unique_ptr<BitmapObject> bitmap(
        detail::NewBitmap(static_cast<LONG>(image.width), static_cast<LONG>(image.height)));
    if (!bitmap) {
        return Refuse(image, "too many pixels");
    }
    // B, G, R, A in memory is 0xAARRGGBB in a little-endian 32-bit word.
    image.format = PNG_FORMAT_BGRA;
    if (!png_image_finish_read(&image, nullptr, bitmap->pixels.data(), 0, nullptr)) {
        return Refuse(image, image.message);
    }
    return bitmap.release();
}

}  // namespace plat
