/*
 * Tests decoding, resizing and encoding of pictures on inputs small enough to work out by hand.
 * The PNGs are built in memory, some directly with libpng, and decoded to bitmaps whose pixels are
 * compared with exact values. The resize tests start from single-coloured pictures, with a few
 * pixels changed where the position of a crop matters. ResizeImage returns null when there is
 * nothing to do, and the last test shows that the combined resize and encode call then encodes the
 * picture unchanged.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/ImageDecoding.h"
#include "platform/gdi/PictureCoding.h"
#include "platform/gdi/PngDecoding.h"
#include "tests/support/TestPictures.h"

namespace {

using namespace plat;
using Picture = std::unique_ptr<BitmapObject>;

// A 2 × 1 paletted PNG: opaque red, then blue at alpha 128 (the palette's transparency chunk).
std::string PalettedPng() {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 2;
    image.height = 1;
    image.format = PNG_FORMAT_RGBA_COLORMAP;
    image.colormap_entries = 2;
    const std::uint8_t indices[] = {0, 1};
    const std::uint8_t colours[] = {255, 0, 0, 255, 0, 0, 255, 128};
    png_alloc_size_t size = 0;
    // The first call has no buffer and only reports the size needed; the second writes into a
    // buffer of that size. The resize afterwards trims the string to the length really written.
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, indices, 0, colours));
    std::string bytes(size, '\0');
    EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, indices, 0, colours));
    bytes.resize(size);
    return bytes;
}

// Uses the same two calls as PalettedPng, with one grey byte per pixel and no colour map.
std::string GreyPng() {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 2;
    image.height = 1;
    image.format = PNG_FORMAT_GRAY;
    const std::uint8_t grey[] = {0x20, 0xC0};
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, grey, 0, nullptr));
    std::string bytes(size, '\0');
    EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, grey, 0, nullptr));
    bytes.resize(size);
    return bytes;
}

// The second pixel as B, G, R, A bytes from the bitmap's bits (a 24-bit bitmap reports alpha 255).
std::vector<int> SecondPixel(HBITMAP bitmap) {
    BITMAP record{};
    GetObject(bitmap, sizeof record, &record);
    const auto* bits = static_cast<const std::uint8_t*>(record.bmBits);
    // The second pixel begins one pixel width into the first row: byte 4 at 32 bits, byte 3 at 24
    // bits. Only a 32-bit bitmap has an alpha byte to read, at offset 7.
    const int step = record.bmBitsPixel / 8;
    return {bits[step], bits[step + 1], bits[step + 2], step == 4 ? bits[7] : 255};
}

// One way of decoding the paletted PNG. A background of CLR_NONE keeps the alpha and gives 32
// bits; a colour blends it away and gives 24.
struct DecodeCase {
    const char* name;
    COLORREF background;
    bool premultiply;
    int bits;
    std::vector<int> halfBlue;  // B, G, R, A
};

TEST(PictureCoding, PalettedPngWithTransparencyKeepsAlphaOrLiesOnTheBackground) {
    const std::string png = PalettedPng();
    // Only the half-transparent blue pixel is compared. Premultiplied, its blue is 255 × 128 / 255
    // = 128. On white, red and green are 255 × 127 / 255 = 127 while blue stays 255. On green, 200
    // × 127 / 255 is 99.6, cut to 99.
    const DecodeCase cases[] = {
        {"straight", CLR_NONE, false, 32, {255, 0, 0, 128}},
        {"premultiplied", CLR_NONE, true, 32, {128, 0, 0, 128}},
        {"premultiply ignored on a background", RGB(255, 255, 255), true, 24, {255, 127, 127, 255}},
        // (255 × 128 + 0 × 127) / 255 blue, (0 × 128 + 200 × 127) / 255 green.
        {"on green", RGB(0, 200, 0), false, 24, {128, 99, 0, 255}},
    };
    for (const auto& c : cases) {
        int width = 0;
        int height = 0;
        const Picture bitmap(DecodePngFromMemory(png.data(), png.size(), &width, &height, c.background, c.premultiply));
        ASSERT_TRUE(bitmap) << c.name;
        BITMAP record{};
        GetObject(bitmap.get(), sizeof record, &record);
        EXPECT_EQ(record.bmBitsPixel, c.bits) << c.name;
        EXPECT_EQ(width, 2);
        EXPECT_EQ(height, 1);
        EXPECT_EQ(SecondPixel(bitmap.get()), c.halfBlue) << c.name;
    }
}

TEST(PictureCoding, GreyPngsDecodeToTheirGreyAndBadInputToNothing) {
    const std::string grey = GreyPng();
    // Callers that don't need the size may pass null for both pointers.
    const Picture bitmap(DecodePngFromMemory(grey.data(), grey.size(), nullptr, nullptr, CLR_NONE, false));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->pixels, (std::vector<std::uint32_t>{0xFF202020, 0xFFC0C0C0}));
    // No length, no data and a file cut in half must each give null, not a partly filled bitmap.
    EXPECT_EQ(DecodePngFromMemory(grey.data(), 0, nullptr, nullptr, CLR_NONE, false), nullptr);
    EXPECT_EQ(DecodePngFromMemory(nullptr, 10, nullptr, nullptr, CLR_NONE, false), nullptr);
    EXPECT_EQ(DecodePngFromMemory(grey.data(), grey.size() / 2, nullptr, nullptr, CLR_NONE, false), nullptr);
    EXPECT_TRUE(CanDecodeImage(grey.data(), grey.size()));
    EXPECT_FALSE(CanDecodeImage("GIF89a", 6));
    EXPECT_TRUE(EnsureGdiplus());
}

TEST(PictureCoding, LoadingOntoABackgroundMakesEveryPixelOpaque) {
    const std::string png = test::EncodePng(2, 1, {0x00000000, 0x80FFFFFF});
    const Picture bitmap(LoadImageFromMemory(png.data(), png.size(), RGB(0, 0, 255)));
    ASSERT_TRUE(bitmap);
    // The clear pixel takes the background's blue. White at alpha 0x80 gives (255 × 128 + 0 × 127)
    // / 255 = 0x80 for red and green and keeps 0xFF for blue.
    EXPECT_EQ(bitmap->pixels, (std::vector<std::uint32_t>{0xFF0000FF, 0xFF8080FF}));
}

// The width is widened to size_t before multiplying, so the pixel count is not computed in int.
BitmapObject Plain(int width, int height, std::uint32_t pixel) {
    return BitmapObject{width, height, std::vector<std::uint32_t>(std::size_t(width) * height, pixel)};
}

struct ResizeCase {
    const char* name;
    int width;
    int height;
    int mode;
    int size;
    int expectedWidth;  // 0: none
    int expectedHeight;
};

TEST(PictureCoding, ResizeModesGiveTheirSizesOrNone) {
    // Shrinking brings the longer side to the size and keeps the proportions: 2000 × 1000 at 1280
    // gives 1000 × 1280 / 2000 = 640 for the height. The other modes give a square of the size
    // asked for. A picture already small enough, a side that already matches in square mode, an
    // unknown mode and size 0 give no picture.
    const ResizeCase cases[] = {
        {"shrink wide", 2000, 1000, kResizeShrink, 1280, 1280, 640},
        {"shrink tall", 300, 900, kResizeShrink, 300, 100, 300},
        {"shrink needless", 800, 600, kResizeShrink, 1280, 0, 0},
        {"shrink square", 500, 500, kResizeShrink, 100, 100, 100},
        {"square", 300, 200, kResizeSquare, 160, 160, 160},
        {"square with a side already right", 160, 200, kResizeSquare, 160, 0, 0},
        {"centre", 20, 10, kResizeCentre, 40, 40, 40},
        {"fit", 300, 100, kResizeFit, 90, 90, 90},
        {"unknown mode", 300, 200, 9, 160, 0, 0},
        {"no size", 300, 200, kResizeShrink, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const Picture resized(ResizeImage(Plain(c.width, c.height, 0xFF336699), c.mode, c.size));
        if (c.expectedWidth == 0) {
            EXPECT_FALSE(resized) << c.name;
            continue;
        }
        ASSERT_TRUE(resized) << c.name;
        EXPECT_EQ(resized->width, c.expectedWidth) << c.name;
        EXPECT_EQ(resized->height, c.expectedHeight) << c.name;
    }
}

TEST(PictureCoding, SquareModeScalesTheCentredSquare) {
    // 300 × 200: a red band 50 pixels wide on each side, green between; the centred square 200 × 200 is green.
    BitmapObject picture = Plain(300, 200, 0xFF00FF00);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 50; ++x) {
            // Sets column x and its mirror image 299 - x together, so the bands are columns 0 to
            // 49 and 250 to 299.
            picture.pixels[std::size_t(y) * 300 + x] = picture.pixels[std::size_t(y) * 300 + 299 - x] = 0xFFFF0000;
        }
    }
    const Picture square(ResizeImage(picture, kResizeSquare, 160));
    ASSERT_TRUE(square);
    // Both pixels lie on the edge of the result, the first at its left and the second at the right
    // end of row 80. A cut that was off centre, or sampling beyond it, would bring red in there.
    EXPECT_EQ(square->pixels[0], 0xFF00FF00u);
    EXPECT_EQ(square->pixels[80 * 160 + 159], 0xFF00FF00u);
}

TEST(PictureCoding, CentreModePutsASmallPictureOnWhite) {
    // The margins are (40 - 20) / 2 = 10 columns and (40 - 10) / 2 = 15 rows, so the picture
    // covers columns 10 to 29 and rows 15 to 24, and row 14 is still white.
    const Picture centred(ResizeImage(Plain(20, 10, 0x80FF0000), kResizeCentre, 40));
    ASSERT_TRUE(centred);
    EXPECT_EQ(centred->pixels[0], 0xFFFFFFFFu) << "white around it";
    // Half-transparent red on white: (255 × 128 + 255 × 127) / 255 red, (255 × 127) / 255 green and blue.
    EXPECT_EQ(centred->pixels[20 * 40 + 20], 0xFFFF7F7Fu);
    EXPECT_EQ(centred->pixels[15 * 40 + 10], 0xFFFF7F7Fu) << "its top left corner lands at (10, 15)";
    EXPECT_EQ(centred->pixels[14 * 40 + 10], 0xFFFFFFFFu);
    // A larger opaque picture is cropped to its centre.
    BitmapObject large = Plain(60, 40, 0xFF0000FF);
    // Marks the top left corner. The crop takes columns 20 to 39 and rows 10 to 29, so no red may
    // appear among the 20 × 20 = 400 pixels; a crop from the corner would show it.
    large.pixels[0] = 0xFFFF0000;
    const Picture cropped(ResizeImage(large, kResizeCentre, 20));
    ASSERT_TRUE(cropped);
    EXPECT_EQ(cropped->pixels, std::vector<std::uint32_t>(400, 0xFF0000FF));
}

TEST(PictureCoding, EncodesAsAskedAndFallsBackToThePictureItself) {
    EXPECT_EQ(GetEncoderClsid("image/png"), "image/png");
    // A type other than the supported ones falls back to JPEG.
    EXPECT_EQ(GetEncoderClsid("image/gif"), "image/jpeg");
    const BitmapObject picture = Plain(8, 6, 0xFF204080);
    const std::string png = EncodeImageToMemory(picture, false);
    const std::string jpeg = EncodeImageToMemory(picture, true);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    ASSERT_GT(jpeg.size(), 2u);
    // A JPEG stream begins with the bytes FF D8, a PNG with one byte followed by the letters PNG.
    EXPECT_EQ(static_cast<unsigned char>(jpeg[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(jpeg[1]), 0xD8);
    // Both sides are below 100, so no resizing takes place and the result must still decode at the
    // original width.
    const std::string same = ResizeAndEncodeToMemory(picture, kResizeShrink, 100, false);
    const Picture decoded(LoadImageFromMemory(same.data(), same.size()));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 8);
    const std::string smaller = ResizeAndEncodeToMemory(picture, kResizeShrink, 4, false);
    const Picture shrunk(LoadImageFromMemory(smaller.data(), smaller.size()));
    ASSERT_TRUE(shrunk);
    EXPECT_EQ(shrunk->width, 4);
    // The height follows the width: 6 × 4 / 8 = 3.
    EXPECT_EQ(shrunk->height, 3);
}

}  // namespace
