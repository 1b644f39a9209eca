#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test {

// Pictures made by a test, from pixels given as 0xAARRGGBB, rows from the top.

// A PNG with an alpha channel.
std::string EncodePng(int width, int height, const std::vector<std::uint32_t>& pixels);
// A JPEG of quality 100 without chroma subsampling; alpha is dropped.
std::string EncodeJpeg(int width, int height, const std::vector<std::uint32_t>& pixels);

}  // namespace test
