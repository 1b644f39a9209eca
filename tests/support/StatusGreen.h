#pragma once

#include <cstdint>

namespace test {

// Whether a pixel of the screen (0x00RRGGBB) is the green of an available contact's status mark.
inline bool IsStatusGreen(std::uint32_t pixel) {
    const int red = static_cast<int>(pixel >> 16 & 0xFF);
    const int green = static_cast<int>(pixel >> 8 & 0xFF);
    const int blue = static_cast<int>(pixel & 0xFF);
    return green > 140 && red < 110 && blue < 110;
}

}  // namespace test
