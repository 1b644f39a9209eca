#include <gtest/gtest.h>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Region.h"
#include "ui/kit/drawing/CCornerRegions.h"

namespace {

using namespace plat;

HBITMAP Mask(int width, int height, bool (*black)(int x, int y)) {
    HBITMAP mask = detail::NewBitmap(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            mask->pixels[std::size_t(y) * width + x] = black(x, y) ? 0xFF000000 : 0xFFFFFFFF;
        }
    }
    return mask;
}

// A 30 × 20 mask: corners 10 × 10. Black (outside) in a triangle at every corner, and along the top and bottom
// edges' middle third in a pattern that shows where each tile lands.
bool Outside(int x, int y) {
    const int cx = x < 10 ? x : 29 - x;
    const int cy = y < 10 ? y : 19 - y;
    if (x < 10 || x >= 20) {
        return cx + cy < 4;
    }
    return cy == 0 && (x - 10) % 3 == 0;
}

// Where the mask says the window at 100 × 50 lies outside.
bool ExpectedOutside(int x, int y, int width, int height) {
    const int cw = 10;
    const int ch = 10;
    if (x < cw || x >= width - cw) {
        const int mx = x < cw ? x : 30 - (width - x);
        const int my = y < ch ? y : 20 - (height - y);
        return (y < ch || y >= height - ch) && Outside(mx, my);
    }
    if (y != 0 && y != height - 1) {
        return false;
    }
    // Tiles at 10, 20, ... up to width − 20, and one more ending at the right corner.
    for (int tile = cw; tile <= width - 2 * cw; tile += cw) {
        if (x >= tile && x < tile + cw && (x - tile) % 3 == 0) {
            return true;
        }
    }
    const int last = width - 2 * cw;
    return x >= last && x < last + cw && (x - last) % 3 == 0;
}

TEST(CornerRegions, CutsTheCornersAndTilesTheEdgesPixelByPixel) {
    CCornerRegions regions;
    ASSERT_TRUE(regions.LoadFromMask(Mask(30, 20, Outside)));
    for (const auto& [width, height] : {std::pair{100, 50}, std::pair{95, 40}}) {
        HRGN region = regions.MakeWindowRegion(width, height);
        ASSERT_NE(region, nullptr);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                EXPECT_EQ(PtInRegion(region, x, y), !ExpectedOutside(x, y, width, height))
                    << width << " × " << height << " at " << x << ", " << y;
            }
        }
        DeleteObject(region);
    }
}

TEST(CornerRegions, RefusesCornersOutsideTheirRange) {
    CCornerRegions regions;
    EXPECT_FALSE(regions.LoadFromMask(Mask(1500, 20, Outside))) << "corners 500 wide";
    EXPECT_FALSE(regions.LoadFromMask(Mask(2, 20, Outside))) << "corners 0 wide";
    EXPECT_FALSE(regions.LoadFromMask(nullptr));
    EXPECT_FALSE(regions.IsLoaded());
    EXPECT_EQ(regions.MakeWindowRegion(100, 50), nullptr);
    ASSERT_TRUE(regions.LoadFromMask(Mask(1497, 20, Outside))) << "corners 499 wide";
    regions.Release();
    EXPECT_FALSE(regions.IsLoaded());
}

}  // namespace
