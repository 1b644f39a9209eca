/*
 * Checks an in-memory drawing surface, the HSV colour conversions and an image drawn with
 * transparency, mostly by comparing exact pixel bytes. A surface is sized first, then filled,
 * altered and read back through PixelOf. In the test of the pixel operations one surface carries
 * its state from step to step, so an expected value depends on the calls before it and the steps
 * cannot be reordered freely. Colours are passed in as RGB values, while the bitmaps of the image
 * test are written as 0xAARRGGBB words.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/gdi/Blit.h"
#include "platform/gdi/CBitmapImage.h"
#include "platform/gdi/CMemorySurface.h"
#include "platform/gdi/Hsv.h"
#include "tests/support/DrawingSurface.h"

namespace {

using namespace plat;
using THEMES::OFFSCREEN::CMemorySurface;

// B, G, R, A of a pixel from the surface's bits, rows from the top.
std::vector<BYTE> PixelOf(const CMemorySurface& surface, int x, int y) {
    std::vector<BYTE> bits;
    EXPECT_TRUE(surface.CopyBits({x, y, x + 1, y + 1}, bits));
    // Cuts the result to one pixel, 3 bytes at 24 bits or 4 at 32, so row padding cannot upset a
    // comparison.
    bits.resize(surface.GetBitsPerPixel() / 8);
    return bits;
}

TEST(MemorySurface, GrowOnlyKeepsTheLargerSidesAndExactFollowsTheSize) {
    CMemorySurface surface;
    EXPECT_TRUE(surface.GrowTo(30, 10));
    // Each side grows on its own: 30×10 followed by a request for 20×25 gives 30×25.
    EXPECT_TRUE(surface.GrowTo(20, 25));
    EXPECT_EQ(surface.GetSize().cx, 30);
    EXPECT_EQ(surface.GetSize().cy, 25);
    const HBITMAP grown = surface.GetBitmap();
    EXPECT_TRUE(surface.GrowTo(5, 5));
    EXPECT_EQ(surface.GetBitmap(), grown) << "not recreated when large enough";
    EXPECT_TRUE(surface.SetSize(5, 5));
    EXPECT_EQ(surface.GetSize().cx, 5);
    EXPECT_TRUE(surface.IsValid());
    EXPECT_FALSE(surface.SetSize(-4, 3)) << "a negative side counts as 0: no bitmap";
    EXPECT_FALSE(surface.IsValid());

    CMemorySurface compatible(true, true);
    ASSERT_TRUE(compatible.SetSize(4, 4));
    EXPECT_FALSE(compatible.HasBits());
    EXPECT_FALSE(compatible.SetAlpha(7)) << "a compatible bitmap has no bits to work on";
    // A 24-bit surface reports IsValid as false although its bitmap exists and its colours can be
    // changed, so IsValid does not tell whether SetSize worked.
    CMemorySurface rgb(false);
    ASSERT_TRUE(rgb.SetSize(3, 2));
    EXPECT_FALSE(rgb.IsValid());
    EXPECT_FALSE(rgb.SetAlpha(7)) << "alpha needs 32 bits";
    EXPECT_TRUE(rgb.SwapRedBlue());
}

TEST(MemorySurface, PixelOperations) {
    CMemorySurface surface;
    ASSERT_TRUE(surface.SetSize(4, 2));
    ASSERT_TRUE(surface.Fill([](int x, int y) { return x == 0 && y == 0 ? RGB(0, 0, 0) : RGB(200, 100, 50); }));
    EXPECT_EQ(PixelOf(surface, 1, 1), (std::vector<BYTE>{50, 100, 200, 255}));
    // The rectangle reaches past all four edges of the 4×2 surface and is clamped to it instead of
    // being refused.
    ASSERT_TRUE(surface.SetAlphaByColour({-5, -5, 50, 50}, 77));
    EXPECT_EQ(PixelOf(surface, 0, 0)[3], 0) << "black is clear";
    EXPECT_EQ(PixelOf(surface, 3, 1)[3], 77);
    ASSERT_TRUE(surface.RaiseZeroAlpha(surface.GetRect()));
    EXPECT_EQ(PixelOf(surface, 0, 0)[3], 1);
    // Right and bottom are exclusive, so this covers pixel (1, 0) alone; its alpha becomes 350 / 3
    // = 116.
    ASSERT_TRUE(surface.SetAlphaFromAverage({1, 0, 2, 1}));
    EXPECT_EQ(PixelOf(surface, 1, 0)[3], (200 + 100 + 50) / 3);
    EXPECT_EQ(PixelOf(surface, 2, 0)[3], 77) << "outside the rectangle";
    ASSERT_TRUE(surface.SetAlpha(128));
    // Each colour becomes colour × 128 / 255 with the fraction dropped: 50 gives 25, 100 gives 50,
    // 200 gives 100.
    ASSERT_TRUE(surface.Premultiply());
    EXPECT_EQ(PixelOf(surface, 1, 1), (std::vector<BYTE>{25, 50, 100, 128}));
    ASSERT_TRUE(surface.SwapRedBlue());
    EXPECT_EQ(PixelOf(surface, 1, 1), (std::vector<BYTE>{100, 50, 25, 128}));
    // Flatten weighs the colours by alpha itself, so it takes the bytes as they stand, here 100,
    // 50, 25, and leaves the pixel opaque.
    ASSERT_TRUE(surface.Flatten(RGB(255, 255, 255)));
    // (100 × 128 + 255 × 127) / 255 and so on.
    EXPECT_EQ(PixelOf(surface, 1, 1), (std::vector<BYTE>{177, 152, 139, 255}));
    ASSERT_TRUE(surface.SetPixelBytes(2, 1, 1, 2, 3, 4));
    EXPECT_EQ(PixelOf(surface, 2, 1), (std::vector<BYTE>{1, 2, 3, 4}));
    EXPECT_FALSE(surface.SetPixelAlpha(4, 0, 9)) << "outside";
    // RGB(3, 2, 1) matches the stored bytes 1, 2, 3 because blue comes first in memory; the alpha
    // of 4 takes no part and survives.
    ASSERT_TRUE(surface.ReplaceColour(RGB(3, 2, 1), RGB(9, 9, 9)));
    EXPECT_EQ(PixelOf(surface, 2, 1), (std::vector<BYTE>{9, 9, 9, 4}));
    ASSERT_TRUE(surface.Desaturate(surface.GetRect()));
    const auto grey = PixelOf(surface, 1, 1);
    EXPECT_EQ(grey[0], grey[1]);
    EXPECT_EQ(grey[1], grey[2]);
    std::vector<BYTE> alpha;
    ASSERT_TRUE(surface.GetAlpha(alpha));
    EXPECT_EQ(alpha.size(), 8u);
    alpha.assign(8, 33);
    ASSERT_TRUE(surface.SetAlphaChannel(alpha));
    EXPECT_EQ(PixelOf(surface, 3, 0)[3], 33);
    // The channel needs one byte for each of the 4 × 2 pixels, so 7 bytes are refused.
    EXPECT_FALSE(surface.SetAlphaChannel(std::vector<BYTE>(7)));
    EXPECT_FALSE(surface.RaiseZeroAlpha({10, 10, 20, 20})) << "nothing left after clamping";
}

TEST(MemorySurface, RecolouringShiftsTheHueAndScalesByTheTarget) {
    CMemorySurface surface(false);
    ASSERT_TRUE(surface.SetSize(1, 1));
    ASSERT_TRUE(surface.Fill([](int, int) { return RGB(255, 0, 0); }));
    // Red (hue 0) to half-bright green (hue 120): red turns green at half value.
    ASSERT_TRUE(surface.Recolour(surface.GetRect(), RGB(255, 0, 0), RGB(0, 128, 0)));
    // The hue moves by 120 - 0 degrees and the value drops from 255 to 128. Three bytes are
    // compared because the surface has 24 bits.
    EXPECT_EQ(PixelOf(surface, 0, 0), (std::vector<BYTE>{0, 128, 0}));
}

TEST(MemorySurface, AlphaRegionLeavesOutPixelsBelowTheThreshold) {
    CMemorySurface surface;
    ASSERT_TRUE(surface.SetSize(3, 2));
    surface.SetAlpha(255);
    surface.SetPixelAlpha(1, 0, 10);
    surface.SetPixelAlpha(2, 1, 0);
    // No alpha lies below 0, so nothing would be left out, and the answer is null instead of a
    // region covering everything.
    EXPECT_EQ(surface.CreateAlphaRegion(0), nullptr);
    HRGN region = surface.CreateAlphaRegion(11);
    ASSERT_NE(region, nullptr);
    EXPECT_TRUE(PtInRegion(region, 0, 0));
    EXPECT_FALSE(PtInRegion(region, 1, 0));
    EXPECT_TRUE(PtInRegion(region, 1, 1));
    EXPECT_FALSE(PtInRegion(region, 2, 1));
    // The caller owns the region and must delete it before the variable takes the next one.
    DeleteObject(region);
    region = surface.CreateAlphaRegion(10);
    EXPECT_TRUE(PtInRegion(region, 1, 0)) << "at the threshold it stays";
    DeleteObject(region);
}

// A white disc on a clear ground (premultiplied, so clear is 0, 0, 0, 0) scaled by three: where it is partly
// covered it stays white instead of darkening toward the clear black.
TEST(MemorySurface, ScalingWithAlphaKeepsClearEdgesFromDarkening) {
    CMemorySurface disc;
    ASSERT_TRUE(disc.SetSize(10, 10));
    // The centre 4.5 lies between the two middle pixels, so the disc is symmetric: (4, 4) has a
    // squared distance of 0.5 and is white, the corner has 40.5 and is black.
    disc.Fill([](int x, int y) { return (x - 4.5) * (x - 4.5) + (y - 4.5) * (y - 4.5) < 12 ? 0xFFFFFF : 0; });
    // Black pixels get alpha 0 and white ones 255, which makes the black ground clear.
    disc.SetAlphaByColour(disc.GetRect(), 255);
    CMemorySurface scaled;
    ASSERT_TRUE(disc.ResizeInto(scaled, 30, 30));
    EXPECT_TRUE(scaled.IsValid());
    int partial = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            const auto pixel = PixelOf(scaled, x, y);
            if (pixel[3] > 0) {
                // Averaging white with clear black channel by channel would give about 127 on a
                // half-covered pixel, so the bound of 250 tells the two ways of scaling apart.
                EXPECT_GE(pixel[0], 250) << x << ", " << y;
                EXPECT_GE(pixel[2], 250) << x << ", " << y;
            }
            // The condition adds 1 for a pixel that is neither clear nor opaque.
            partial += pixel[3] > 0 && pixel[3] < 255;
        }
    }
    EXPECT_GT(partial, 10) << "the edge is smoothed";
    EXPECT_EQ(PixelOf(scaled, 0, 0)[3], 0);
    EXPECT_EQ(PixelOf(scaled, 15, 15)[3], 255);
    EXPECT_FALSE(disc.ResizeInto(scaled, 0, 30));
    CMemorySurface same;
    ASSERT_TRUE(disc.ResizeInto(same, 10, 10));
    EXPECT_EQ(PixelOf(same, 4, 4), PixelOf(disc, 4, 4));
}

// Hue is in degrees; saturation and value run from 0 to 1.
struct HsvCase {
    BYTE red, green, blue;
    float hue, saturation, value;
};

TEST(Hsv, ConvertsBothWays) {
    const HsvCase cases[] = {
        {255, 0, 0, 0, 1, 1},
        {0, 255, 0, 120, 1, 1},
        {0, 0, 255, 240, 1, 1},
        {255, 0, 255, 300, 1, 1},
        {128, 128, 128, 0, 0, 128 / 255.0f},
        {0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Greys and black have no hue of their own, and the table expects 0 for them. The way back
        // must return the very same bytes, so 128 / 255 has to come out as 128 again.
        const Hsv hsv = RgbToHsv(c.red, c.green, c.blue);
        EXPECT_NEAR(hsv.hue, c.hue, 0.01) << int(c.red) << " " << int(c.green) << " " << int(c.blue);
        EXPECT_NEAR(hsv.saturation, c.saturation, 0.001);
        EXPECT_NEAR(hsv.value, c.value, 0.001);
        const Rgb back = HsvToRgb(hsv.hue, hsv.saturation, hsv.value);
        EXPECT_EQ(back.red, c.red);
        EXPECT_EQ(back.green, c.green);
        EXPECT_EQ(back.blue, c.blue);
    }
    BYTE r, g, b;
    AdjustHsv(255, 0, 0, r, g, b, 480, 1, 0.5f);
    EXPECT_EQ(r, 0) << "a shift of 480 wraps to 120";
    // Half of 255 is 127.5, and the fraction is dropped.
    EXPECT_EQ(g, 127);
    EXPECT_EQ(b, 0);
}

TEST(BitmapImage, DrawsWithAlphaWithAColourKeyOrAsItIs) {
    HBITMAP picture = detail::NewBitmap(2, 1);
    // The first pixel is blue at alpha 0x80 with its colour not premultiplied, the second is
    // opaque red.
    picture->pixels = {0x800000FF, 0xFFFF0000};
    CBitmapImage image;
    ASSERT_TRUE(image.SetBitmap(picture));
    EXPECT_TRUE(image.HasAlpha());
    EXPECT_EQ(image.GetWidth(), 2);
    test::DrawingSurface target(2, 1, false, 0xFFFFFFFF);
    ASSERT_TRUE(image.Draw(target.dc(), 0, 0, 2, 1, 255));
    EXPECT_EQ(target.At(1, 0), 0xFFFF0000u);
    EXPECT_EQ(target.At(0, 0) & 0xFF, 0xFFu) << "blue over white stays blue";
    // With alpha 128 over white, red keeps 255 × 127 / 255 = 127, or 0x7F, which lies below the
    // bound.
    EXPECT_LT((target.At(0, 0) >> 16) & 0xFF, 0x90u) << "half of the red is gone";

    HBITMAP keyed = detail::NewBitmap(2, 1);
    keyed->pixels = {0xFF00FF00, 0xFF0000FF};
    ASSERT_TRUE(image.SetBitmap(keyed, RGB(0, 255, 0)));
    test::DrawingSurface behind(2, 1, false, 0xFF123456);
    ASSERT_TRUE(image.DrawPart(behind.dc(), {0, 0, 2, 1}, 255, {0, 0, 2, 1}));
    EXPECT_EQ(behind.At(0, 0), 0xFF123456u) << "the key colour is left out";
    EXPECT_EQ(behind.At(1, 0), 0xFF0000FFu);

    image.SetDrawSize(4, 2);
    // Passing null reports failure but still empties the image: the width reads 0 in spite of the
    // draw size just set, and drawing fails.
    EXPECT_FALSE(image.SetBitmap(nullptr));
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_FALSE(image.Draw(behind.dc(), 0, 0, 2, 1, 255));
}

}  // namespace
