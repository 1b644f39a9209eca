#include "platform/gdi/PngDecoder.h"

#include <png.h>

#include <memory>

#include "platform/gdi/ImageDecoding.h"

namespace plat {

// libpng's simplified reader keeps its error handling (setjmp) inside libpng, so that no jump crosses our frames.
HBITMAP DecodePng(const void* bytes, std::size_t count) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, count)) {
        return nullptr;
    }
    if (image.width == 0 || image.height == 0 ||
        std::size_t{image.width} * std::size_t{image.height} > kMaxDecodedPixels) {
        png_image_free(&image);
        return nullptr;
    }
    // B, G, R, A in memory is 0xAARRGGBB in a little-endian 32-bit word.
    image.format = PNG_FORMAT_BGRA;
    auto bitmap = std::make_unique<BitmapObject>();
    bitmap->width = static_cast<LONG>(image.width);
    bitmap->height = static_cast<LONG>(image.height);
    bitmap->pixels.resize(std::size_t{image.width} * image.height);
    if (!png_image_finish_read(&image, nullptr, bitmap->pixels.data(), 0, nullptr)) {
        return nullptr;
    }
    return bitmap.release();
}

}  // namespace plat
