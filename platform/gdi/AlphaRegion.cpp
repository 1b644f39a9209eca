#include "platform/gdi/AlphaRegion.h"

#include <vector>

namespace plat::detail {
namespace {

bool Shown(std::uint32_t pixel) {
    return (pixel >> 24) != 0;
}

}  // namespace

// Each row's runs of shown pixels are one rectangle each; the region merges the rows that agree.
RegionData AlphaRegion(const std::uint32_t* pixels, LONG width, LONG height) {
    std::vector<RECT> runs;
    for (LONG y = 0; y < height; ++y) {
        const std::uint32_t* row = pixels + std::size_t(y) * std::size_t(width);
        for (LONG x = 0; x < width;) {
            if (!Shown(row[x])) {
                ++x;
                continue;
            }
            const LONG start = x;
            while (x < width && Shown(row[x])) {
                ++x;
            }
            runs.push_back({start, y, x, y + 1});
        }
    }
    return RegionData(runs);
}

}  // namespace plat::detail
