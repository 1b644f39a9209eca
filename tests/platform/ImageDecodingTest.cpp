/*
 * Feeds encoded pictures to LoadImageFromMemory and checks the bitmap that ends up in a
 * CBitmapImage. Valid pictures must keep their size and pixels, exactly for PNG and nearly for
 * JPEG. Damaged, foreign or oversized ones must leave the image empty and report one line. The
 * oversized ones are made by patching the size fields of small valid pictures, so no large data is
 * needed.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gdi/CBitmapImage.h"
#include "platform/gdi/ImageDecoding.h"
#include "platform/kernel/Diagnostics.h"
#include "tests/support/TestPictures.h"

namespace {

// The decoded bitmap, held by a picture as the cache holds it.
struct Decoded {
    CBitmapImage image;
    bool held = false;
};

void Decode(const std::string& bytes, Decoded& decoded) {
    // SetBitmap is called also with the null of a refused picture; its result tells whether the
    // image now holds a bitmap.
    decoded.held = decoded.image.SetBitmap(LoadImageFromMemory(bytes.data(), bytes.size()));
}

std::uint32_t Channel(std::uint32_t pixel, int shift) {
    return (pixel >> shift) & 0xFF;
}

// Whether two pixels differ by at most `tolerance` in each channel.
bool Near(std::uint32_t a, std::uint32_t b, std::uint32_t tolerance) {
    // All four channels are compared, alpha included, so a JPEG pixel that is not opaque would
    // fail too.
    for (int shift = 0; shift < 32; shift += 8) {
        // The channels are made signed first, since an unsigned difference would wrap around when
        // b is the larger one.
        const auto x = static_cast<int>(Channel(a, shift));
        const auto y = static_cast<int>(Channel(b, shift));
        if (static_cast<std::uint32_t>(std::abs(x - y)) > tolerance) {
            return false;
        }
    }
    return true;
}

std::uint32_t BigEndianAt(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // The cast to an unsigned byte matters where char is signed: a byte such as 0xFF would
        // otherwise be sign-extended and set all the higher bits.
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    }
    return value;
}

void PutBigEndian(std::string& bytes, std::size_t at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        // The highest byte goes first. With a size of 2, 9000 is 0x2328 and is written as 0x23,
        // then 0x28.
        bytes[at + i] = static_cast<char>((value >> (8 * (size - 1 - i))) & 0xFF);
    }
}

// A PNG claiming another size in its header, its checksum mended so that only the size is wrong.
std::string PngClaiming(std::uint32_t width, std::uint32_t height) {
    std::string png = test::EncodePng(1, 1, {0xFF000000});
    // The signature takes 8 bytes, and the header chunk follows: 4 bytes of length, 4 of type,
    // then the data, which begins with width and height. Hence the width is at 8 + 8 and the
    // height at 8 + 12.
    constexpr std::size_t kHeaderChunk = 8;
    const std::size_t length = BigEndianAt(png, kHeaderChunk);
    PutBigEndian(png, kHeaderChunk + 8, width, 4);
    PutBigEndian(png, kHeaderChunk + 12, height, 4);
    const auto* chunk = reinterpret_cast<const Bytef*>(png.data() + kHeaderChunk + 4);
    // The checksum covers the type and the data but not the length field, so it starts 4 bytes
    // into the chunk and runs over length + 4 bytes. It must be computed after both sizes are
    // written.
    PutBigEndian(png, kHeaderChunk + 8 + length, static_cast<std::uint32_t>(crc32(0, chunk, length + 4)), 4);
    return png;
}

// A JPEG claiming another size in its frame header.
std::string JpegClaiming(std::uint16_t width, std::uint16_t height) {
    std::string jpeg = test::EncodeJpeg(8, 8, std::vector<std::uint32_t>(64, 0xFF808080));
    // FF C0 marks a baseline frame. After the two marker bytes come 2 bytes of length and 1 of
    // precision, so the height is at + 5 and the width, which comes second, at + 7.
    const std::size_t frame = jpeg.find("\xFF\xC0");
    EXPECT_NE(frame, std::string::npos);
    PutBigEndian(jpeg, frame + 5, height, 2);
    PutBigEndian(jpeg, frame + 7, width, 2);
    return jpeg;
}

TEST(ImageDecoding, PngKeepsEveryPixelAndItsAlpha) {
    const std::vector<std::uint32_t> pixels = {0xFFFF0000, 0x8000FF00, 0x000000FF, 0xFFFFFFFF, 0x40102030, 0xFF000000};
    Decoded decoded;
    Decode(test::EncodePng(3, 2, pixels), decoded);
    ASSERT_TRUE(decoded.held);
    EXPECT_EQ(decoded.image.GetWidth(), 3);
    EXPECT_EQ(decoded.image.GetHeight(), 2);
    EXPECT_EQ(decoded.image.GetBitmap()->pixels, pixels);
}

TEST(ImageDecoding, JpegGivesItsSizeAndOpaquePixelsNearTheOriginal) {
    // Two blocks of one colour each: JPEG keeps flat blocks almost exactly.
    constexpr int kWidth = 16;
    constexpr int kHeight = 8;
    std::vector<std::uint32_t> pixels(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // The colour changes at x = 8, exactly on the border of JPEG's 8 x 8 blocks, so no
            // block contains an edge.
            pixels[y * kWidth + x] = x < 8 ? 0xFFC03020 : 0xFF2040E0;
        }
    }
    Decoded decoded;
    Decode(test::EncodeJpeg(kWidth, kHeight, pixels), decoded);
    ASSERT_TRUE(decoded.held);
    EXPECT_EQ(decoded.image.GetWidth(), kWidth);
    EXPECT_EQ(decoded.image.GetHeight(), kHeight);
    const auto& got = decoded.image.GetBitmap()->pixels;
    ASSERT_EQ(got.size(), pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        EXPECT_TRUE(Near(got[i], pixels[i], 3)) << i << ": " << std::hex << got[i] << " for " << pixels[i];
    }
}

TEST(ImageDecoding, OtherFormatsDamageAndHugeSizesGiveNoPictureAndALogLine) {
    const std::string png = test::EncodePng(2, 2, std::vector<std::uint32_t>(4, 0xFF112233));
    // The cases run from no bytes through other formats and cut files to headers with impossible
    // sizes. 8193 x 8192 is just one column more than a square of 8192.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"nothing", ""},
        {"a GIF", "GIF89a\x01\x00\x01\x00\x00\x00\x00;"},
        {"a BMP", std::string("BM") + std::string(60, '\0')},
        {"text", "this is no picture"},
        {"a PNG signature alone", png.substr(0, 8)},
        {"a PNG cut in its data", png.substr(0, png.size() / 2)},
        {"a JPEG start alone", "\xFF\xD8\xFF"},
        {"a PNG claiming 8193 x 8192 pixels", PngClaiming(8193, 8192)},
        {"a PNG claiming no pixels", PngClaiming(0, 5)},
        {"a JPEG claiming 9000 x 9000 pixels", JpegClaiming(9000, 9000)},
    };
    std::vector<std::string> lines;
    plat::SetDiagnosticReporter([&lines](std::string_view line) { lines.emplace_back(line); });
    for (const auto& c : cases) {
        // Cleared for each case, so that the count below belongs to this picture alone.
        lines.clear();
        Decoded decoded;
        Decode(c.bytes, decoded);
        EXPECT_FALSE(decoded.held) << c.name;
        EXPECT_EQ(decoded.image.GetWidth(), 0) << c.name;
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_NE(lines[0].find("refused"), std::string::npos) << lines[0];
    }
    // The reporter refers to the local list, so it must be gone before the list is.
    plat::SetDiagnosticReporter(nullptr);
    EXPECT_EQ(LoadImageFromMemory(nullptr, 10), nullptr);
}

}  // namespace
