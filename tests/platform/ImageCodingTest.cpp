/*
 * Encodes small pictures as PNG and JPEG, decodes them again and compares the pixels, then checks
 * how ScaleImage mixes and refuses pictures. Pixels are 32-bit values with alpha in the top byte,
 * then red, green and blue. PNG must come back bit for bit, while JPEG is lossy and is judged by
 * its signal-to-noise ratio.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/gdi/ImageDecoding.h"
#include "platform/gdi/ImageScaling.h"
#include "platform/gdi/JpegEncoder.h"
#include "platform/gdi/PngEncoder.h"

namespace {

using plat::BitmapObject;
using Picture = std::unique_ptr<BitmapObject>;

Picture Decode(const std::string& bytes) {
    // The returned pointer is owned by the caller, and the unique_ptr takes it over. A refused
    // picture gives null, which the tests check before they use it.
    return Picture(LoadImageFromMemory(bytes.data(), bytes.size()));
}

// Smooth colours with a few sharp edges, as a photograph of a face has them.
BitmapObject Photograph(int width, int height) {
    BitmapObject picture{width, height, std::vector<std::uint32_t>(std::size_t(width) * height)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The sine keeps red between 28 and 228, so it never spills into the neighbouring
            // channels. Green is a smooth ramp, and blue jumps between 60 and 200 every 32 pixels,
            // which gives the sharp edges.
            const auto red = static_cast<std::uint32_t>(128 + 100 * std::sin(x / 9.0));
            const auto green = static_cast<std::uint32_t>(255 * y / height);
            const auto blue = (x / 32 + y / 32) % 2 ? 200u : 60u;
            picture.pixels[std::size_t(y) * width + x] = 0xFF000000 | red << 16 | green << 8 | blue;
        }
    }
    return picture;
}

double Psnr(const BitmapObject& a, const BitmapObject& b) {
    double squares = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        // Only the three colour channels are compared; the loop stops before alpha, which JPEG
        // does not store.
        for (int shift = 0; shift < 24; shift += 8) {
            const double d = double((a.pixels[i] >> shift) & 0xFF) - double((b.pixels[i] >> shift) & 0xFF);
            squares += d * d;
        }
    }
    const double mean = squares / (3.0 * a.pixels.size());
    // The ratio is 10 * log10(255 * 255 / mean squared error). 30 dB means a mean squared error of
    // about 65, or about 8 steps per channel.
    return 10 * std::log10(255.0 * 255.0 / mean);
}

TEST(ImageCoding, PngRoundTripIsExactWithTranslucentPixelsAndBottomUpRows) {
    BitmapObject picture{3, 2, {0x00000000, 0x80FF0000, 0xFF00FF00, 0x01020304, 0xFFFFFFFF, 0x7F123456}};
    const Picture decoded = Decode(plat::EncodePng(picture));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixels, picture.pixels);
    // The same pixels now count as stored from the bottom row up, so the second stored row must
    // come out on top.
    picture.bottomUp = true;
    const Picture flipped = Decode(plat::EncodePng(picture));
    ASSERT_TRUE(flipped);
    EXPECT_EQ(flipped->pixels,
              (std::vector<std::uint32_t>{0x01020304, 0xFFFFFFFF, 0x7F123456, 0x00000000, 0x80FF0000, 0xFF00FF00}));
}

// Quality 90 with chroma halved both ways (4:2:0) keeps a picture with sharp colour edges above 30 dB.
TEST(ImageCoding, JpegAtQuality90StaysAbove30Decibels) {
    const BitmapObject picture = Photograph(160, 120);
    const std::string jpeg = plat::EncodeJpeg(picture, 90);
    ASSERT_FALSE(jpeg.empty());
    // The limit is 160 * 120 * 3 / 4 = 14400 bytes, a quarter of the 57600 bytes of plain RGB.
    EXPECT_LT(jpeg.size(), picture.pixels.size() * 3 / 4) << "it is compressed";
    const Picture decoded = Decode(jpeg);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->width, 160);
    EXPECT_GT(Psnr(picture, *decoded), 30.0);
    EXPECT_LT(plat::EncodeJpeg(picture, 10).size(), jpeg.size() / 2) << "the quality counts";
}

TEST(ImageCoding, EncodersRefuseBitmapsWithoutPixels) {
    EXPECT_TRUE(plat::EncodePng(BitmapObject{}).empty());
    // Three pixels are too few for 2 x 2, so the size in the header alone is not enough.
    EXPECT_TRUE(plat::EncodeJpeg(BitmapObject{2, 2, {1, 2, 3}}, 90).empty());
}

TEST(ImageScaling, AveragesDownKeepsFlatColoursAndWeighsByAlpha) {
    const BitmapObject checks{2, 2, {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000}};
    const Picture down(plat::ScaleImage(checks, 1, 1));
    ASSERT_TRUE(down);
    // Two black and two white pixels average 127.5; the tolerance leaves room for rounding.
    EXPECT_NEAR(static_cast<int>(down->pixels[0] & 0xFF), 128, 2);

    const BitmapObject flat{2, 2, std::vector<std::uint32_t>(4, 0xFF336699)};
    const Picture up(plat::ScaleImage(flat, 7, 5));
    ASSERT_TRUE(up);
    for (std::uint32_t pixel : up->pixels) {
        EXPECT_EQ(pixel, 0xFF336699u);
    }

    // A red pixel beside a clear one: the mix is translucent red, not darkened towards the clear pixel's black.
    const BitmapObject edge{2, 1, {0xFFFF0000, 0x00000000}};
    const Picture mixed(plat::ScaleImage(edge, 1, 1));
    EXPECT_NEAR(static_cast<int>(mixed->pixels[0] >> 24), 128, 2);
    EXPECT_NEAR(static_cast<int>((mixed->pixels[0] >> 16) & 0xFF), 255, 2);
}

TEST(ImageScaling, RefusesSizesWithoutPixelsOrBeyondTheLimit) {
    const BitmapObject one{1, 1, {0xFF000000}};
    EXPECT_EQ(plat::ScaleImage(one, 0, 5), nullptr);
    // The request would be 10,000,000,000 pixels, more than a 32-bit count can hold.
    EXPECT_EQ(plat::ScaleImage(one, 100000, 100000), nullptr);
    EXPECT_EQ(plat::ScaleImage(BitmapObject{}, 5, 5), nullptr);
}

}  // namespace
