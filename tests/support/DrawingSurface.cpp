/*
 * Builds a 32-bit bitmap selected into a memory device context and gives access to its pixels by
 * image coordinates.
 */
#include "tests/support/DrawingSurface.h"

#include <algorithm>

namespace test {

DrawingSurface::DrawingSurface(int width, int height, bool bottomUp, std::uint32_t fill) {
    plat::BITMAPINFO info;
    info.bmiHeader.biSize = sizeof(plat::BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // In a DIB header a negative height means that the rows run top down.
    info.bmiHeader.biHeight = bottomUp ? height : -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    m_bitmap = plat::CreateDIBSection(nullptr, &info, plat::DIB_RGB_COLORS, nullptr, nullptr, 0);
    m_dc = plat::CreateCompatibleDC(nullptr);
    plat::SelectObject(m_dc, m_bitmap);
    std::fill(m_bitmap->pixels.begin(), m_bitmap->pixels.end(), fill);
}

DrawingSurface::~DrawingSurface() {
    // The context goes first, so the bitmap is not deleted while a live context has it selected.
    plat::DeleteDC(m_dc);
    plat::DeleteObject(m_bitmap);
}

std::uint32_t& DrawingSurface::At(int x, int y) const {
    // In a bottom-up bitmap of height 4, image row 0 is memory row 3.
    const int row = m_bitmap->bottomUp ? m_bitmap->height - 1 - y : y;
    return m_bitmap->pixels[static_cast<std::size_t>(row) * m_bitmap->width + x];
}

}  // namespace test
