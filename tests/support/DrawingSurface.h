#pragma once

#include <cstdint>

#include "platform/gdi/DeviceContext.h"

namespace test {

// A memory device context drawing on a 32-bit DIB section of its own (bottom-up when asked), every pixel set to
// `fill` at first; read by image rows from the top whatever the order of the rows in memory.
class DrawingSurface {
public:
    DrawingSurface(int width, int height, bool bottomUp = false, std::uint32_t fill = 0xFFFFFFFF);
    ~DrawingSurface();
    DrawingSurface(const DrawingSurface&) = delete;
    DrawingSurface& operator=(const DrawingSurface&) = delete;

    plat::HDC dc() const { return m_dc; }
    const plat::BitmapObject& Bitmap() const { return *m_bitmap; }
    std::uint32_t& At(int x, int y) const;

private:
    plat::HBITMAP m_bitmap = nullptr;
    plat::HDC m_dc = nullptr;
};

}  // namespace test
