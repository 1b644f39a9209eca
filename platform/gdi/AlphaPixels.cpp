/*
 * Rewrites packed pixels in place, one colour channel at a time, in integer arithmetic.
 * Premultiply and Unpremultiply share one loop and supply only the sum for a channel, while
 * FlattenOnto runs alone over raw memory.
 */
#include "platform/gdi/AlphaPixels.h"

#include <algorithm>

namespace plat {
namespace {

// Opaque pixels are the same in both forms and are skipped. Wholly clear ones become 0, which also
// keeps Unpremultiply from dividing by zero.
template <typename Channel>
void EachTranslucent(std::vector<std::uint32_t>& pixels, Channel channel) {
    for (auto& pixel : pixels) {
        const std::uint32_t alpha = pixel >> 24;
        if (alpha == 255) {
            continue;
        }
        std::uint32_t out = alpha << 24;
        for (int shift = 0; shift < 24 && alpha > 0; shift += 8) {
            out |= channel((pixel >> shift) & 0xFF, alpha) << shift;
        }
        pixel = out;
    }
}

std::uint32_t Blend(std::uint32_t pixel, int shift, std::uint32_t background) {
    const std::uint32_t alpha = pixel >> 24;
    const std::uint32_t colour = pixel >> shift & 0xFF;
    return (colour * alpha + (background >> shift & 0xFF) * (255 - alpha)) / 255;
}

}  // namespace

void FlattenOnto(std::uint32_t* pixels, std::size_t count, std::uint32_t background) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t pixel = pixels[i];
        pixels[i] = 0xFF000000u | Blend(pixel, 16, background) << 16 | Blend(pixel, 8, background) << 8 |
                    Blend(pixel, 0, background);
    }
}

void Premultiply(std::vector<std::uint32_t>& pixels) {
    EachTranslucent(pixels, [](std::uint32_t colour, std::uint32_t alpha) { return colour * alpha / 255; });
}

void Unpremultiply(std::vector<std::uint32_t>& pixels) {
    EachTranslucent(pixels, [](std::uint32_t colour, std::uint32_t alpha) {
        // Rounds to nearest: 50 at alpha 100 gives 12800 / 100 = 128. A colour above its alpha
        // would pass 255 and spill into the next channel without the cap.
        return std::min<std::uint32_t>(255, (colour * 255 + alpha / 2) / alpha);
    });
}

}  // namespace plat
