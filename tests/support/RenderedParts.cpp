/*
 * Turns a window's place inside its top-level window into a rectangle, and copies such a rectangle
 * out of a fresh rendering of the top-level window.
 */
#include "tests/support/RenderedParts.h"

#include "platform/gdi/Bitmap.h"
#include "platform/ui/Painting.h"
#include "platform/ui/WindowPos.h"

namespace test {

plat::RECT PlaceWithin(plat::HWND top, plat::HWND part) {
    plat::RECT frame{};
    plat::RECT rect{};
    plat::GetWindowRect(top, &frame);
    plat::GetWindowRect(part, &rect);
    // Both rectangles share one coordinate system: a part from 130 to 180 in a frame starting at
    // 100 becomes 30 to 80.
    return {rect.left - frame.left, rect.top - frame.top, rect.right - frame.left, rect.bottom - frame.top};
}

std::vector<std::uint32_t> RenderedPart(plat::HWND top, const plat::RECT& part) {
    std::vector<std::uint32_t> pixels;
    const plat::HBITMAP rendering = plat::RenderWindow(top);
    const std::size_t width = rendering ? static_cast<std::size_t>(rendering->width) : 0;
    // The index below relies on exactly width times height pixels, so any other size gives an
    // empty result.
    if (!rendering || rendering->pixels.size() != width * static_cast<std::size_t>(rendering->height)) {
        plat::DeleteObject(rendering);
        return pixels;
    }
    for (int y = part.top; y < part.bottom && y < rendering->height; ++y) {
        for (int x = part.left; x < part.right && x < rendering->width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x);
            // Clears the top byte: 0xFF102030 becomes 0x102030.
            pixels.push_back(rendering->pixels[at] & 0xFFFFFF);
        }
    }
    plat::DeleteObject(rendering);
    return pixels;
}

}  // namespace test
