#include "platform/gdi/PngEncoder.h"

#include <png.h>

namespace plat {

// libpng's simplified writer keeps its error handling (setjmp) inside libpng, as the reader does.
std::string EncodePng(const BitmapObject& bitmap) {
    if (bitmap.width <= 0 || bitmap.height <= 0 ||
        bitmap.pixels.size() != std::size_t(bitmap.width) * std::size_t(bitmap.height)) {
        return {};
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(bitmap.width);
    image.height = static_cast<png_uint_32>(bitmap.height);
    image.format = PNG_FORMAT_BGRA;
    // A negative stride reads the rows of a bottom-up bitmap from the last in memory.
    const png_int_32 stride = bitmap.bottomUp ? -bitmap.width * 4 : bitmap.width * 4;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, bitmap.pixels.data(), stride, nullptr)) {
        return {};
    }
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, bitmap.pixels.data(), stride, nullptr)) {
        return {};
    }
    bytes.resize(size);
    return bytes;
}

}  // namespace plat
