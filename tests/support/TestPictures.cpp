/*
 * Encodes test pixels as PNG through libpng's simplified API and as JPEG through TurboJPEG; a
 * failed encoding is recorded as a test failure.
 */
#include "tests/support/TestPictures.h"

#include <gtest/gtest.h>
#include <png.h>
#include <turbojpeg.h>

namespace test {

std::string EncodePng(int width, int height, const std::vector<std::uint32_t>& pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    // On a little-endian machine 0xAARRGGBB lies in memory as blue, green, red, alpha.
    image.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    // With no buffer the call only reports the size needed; the second call does the writing.
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr));
    std::string bytes(size, '\0');
    EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr));
    bytes.resize(size);
    return bytes;
}

std::string EncodeJpeg(int width, int height, const std::vector<std::uint32_t>& pixels) {
    tjhandle handle = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // The null buffer lets TurboJPEG allocate the output, hence tjFree below. The pitch of 0 means
    // rows without padding.
    const int result = tjCompress2(handle, reinterpret_cast<const unsigned char*>(pixels.data()), width, 0, height,
                                   TJPF_BGRA, &jpeg, &size, TJSAMP_444, 100, 0);
    EXPECT_EQ(result, 0) << tjGetErrorStr2(handle);
    std::string bytes(reinterpret_cast<const char*>(jpeg), size);
    tjFree(jpeg);
    tjDestroy(handle);
    return bytes;
}

}  // namespace test
