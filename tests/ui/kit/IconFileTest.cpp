/*
 * Builds icon files byte by byte and checks which image the reader chooses, which files it refuses
 * and where its limits stop it. Image makes the pixel data, IconFile puts a directory in front,
 * and Show turns the chosen icon back into a width and a first pixel. Each image is filled with a
 * single colour, so that pixel tells which one was picked. The damaged files are good ones with a
 * few bytes changed or cut off.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ui/kit/drawing/CIconFile.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Low byte first, as the format wants: 0x1234 becomes 34 12. Higher bits are dropped.
void Put16(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(Bytes& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// One stored image: a bitmap header of twice the height, then the colour rows and the mask rows, every row
// padded to four bytes; every pixel of `colour` (0xAARRGGBB) and the mask clear.
Bytes Image(int width, int height, int bits, std::uint32_t colour) {
    Bytes out;
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(width));
    Put32(out, static_cast<std::uint32_t>(height * 2));
    Put16(out, 1);
    Put16(out, static_cast<std::uint32_t>(bits));
    // The fields so far take 16 bytes; six zero fields of 4 fill the header up to its stated 40.
    for (int i = 0; i < 6; ++i) {
        Put32(out, 0);
    }
    // An 8-bit image needs a palette of 256 entries before its rows. All hold the same colour, so
    // the rows can stay at index 0.
    if (bits == 8) {
        for (int i = 0; i < 256; ++i) {
            Put32(out, colour);
        }
    }
    // Rounds the bits up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, so 16 bytes and
    // not 15.
    const int rowBytes = (width * bits + 31) / 32 * 4;
    for (int y = 0; y < height; ++y) {
        Bytes row(std::size_t(rowBytes), 0);
        for (int x = 0; x < width && bits >= 24; ++x) {
            for (int b = 0; b < bits / 8; ++b) {
                // Blue comes first and alpha last: 0x80FF0000 is stored as 00 00 FF 80. At 24 bits
                // the alpha byte is left out.
                row[std::size_t(x) * (bits / 8) + b] = static_cast<std::uint8_t>(colour >> (8 * b));
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    // The mask has one bit per pixel: 16 pixels need 2 bytes, padded to 4, so 16 rows add 64 zero
    // bytes.
    out.insert(out.end(), std::size_t((width + 31) / 32 * 4) * height, 0);
    return out;
}

struct Stored {
    int width;
    int height;
    int bits;
    Bytes bytes;
    std::int64_t sizeChange = 0;  // added to the size the directory gives
};

Bytes IconFile(const std::vector<Stored>& images) {
    Bytes out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, static_cast<std::uint32_t>(images.size()));
    // The images follow the 6-byte header and one 16-byte entry each; with two images the first
    // starts at 38.
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (const auto& image : images) {
        out.push_back(static_cast<std::uint8_t>(image.width));
        out.push_back(static_cast<std::uint8_t>(image.height));
        out.push_back(0);
        out.push_back(0);
        Put16(out, 1);
        Put16(out, static_cast<std::uint32_t>(image.bits));
        Put32(out, static_cast<std::uint32_t>(static_cast<std::int64_t>(image.bytes.size()) + image.sizeChange));
        Put32(out, offset);
        offset += static_cast<std::uint32_t>(image.bytes.size());
    }
    for (const auto& image : images) {
        out.insert(out.end(), image.bytes.begin(), image.bytes.end());
    }
    return out;
}

Stored Entry(int side, int bits, std::uint32_t colour) {
    return {side, side, bits, Image(side, side, bits, colour)};
}

// The icon's size and its first pixel; width 0 when there is no icon.
struct Shown {
    int width = 0;
    std::uint32_t pixel = 0;
};

Shown Show(const CIconFile& file, int width, int height) {
    plat::HICON icon = file.GetIcon(width, height);
    plat::IconPixels pixels;
    if (!icon || !plat::GetIconPixels(icon, &pixels)) {
        return {};
    }
    plat::DestroyIcon(icon);
    // The pixels were copied out before the icon was destroyed; at() throws if there are none.
    return {pixels.width, pixels.argb.at(0)};
}

TEST(IconFile, ChoosesTheSizeAndTheMostColours) {
    CIconFile file;
    // The last two arguments limit how many images are taken and how many bytes they may hold;
    // here neither is reached.
    ASSERT_TRUE(file.LoadFromMemory(
        IconFile({Entry(32, 32, 0xFF0000FF), Entry(16, 24, 0xFF00FF00), Entry(16, 32, 0x80FF0000)}), 10, 1 << 20));
    EXPECT_EQ(file.GetCount(), 3u);
    const Shown small = Show(file, 0, 0);
    EXPECT_EQ(small.width, 16) << "no size asks for 16 by 16";
    EXPECT_EQ(small.pixel, 0x80FF0000u) << "of a 24- and a 32-bit image the 32-bit one";
    EXPECT_EQ(Show(file, 32, 32).pixel, 0xFF0000FFu);
    EXPECT_EQ(Show(file, 20, 20).width, 32) << "the next larger";
    EXPECT_EQ(Show(file, 48, 48).width, 32) << "the largest";
    const Shown opaque = Show(file, -1, 16);
    EXPECT_EQ(opaque.width, 16);
}

TEST(IconFile, TwentyFourBitImagesAreOpaqueWhereTheMaskIsClear) {
    CIconFile file;
    ASSERT_TRUE(file.LoadFromMemory(IconFile({Entry(16, 24, 0x00123456)}), 10, 1 << 20));
    // The source alpha of 0 is never stored at 24 bits, so the FF comes from the clear mask.
    EXPECT_EQ(Show(file, 16, 16).pixel, 0xFF123456u);
}

struct BadFile {
    const char* name;
    Bytes bytes;
};

TEST(IconFile, DamagedFilesLoadNothing) {
    const Bytes good = IconFile({Entry(16, 32, 0xFF000000)});
    Bytes pastTheEnd = IconFile({Entry(16, 32, 0xFF000000), Entry(32, 32, 0xFF000000)});
    // One missing byte is enough: the second image's stated end now lies past the data.
    pastTheEnd.resize(pastTheEnd.size() - 1);
    Bytes intoTheDirectory = good;
    intoTheDirectory[6 + 12] = 10;  // the offset points into the header
    intoTheDirectory[6 + 13] = intoTheDirectory[6 + 14] = intoTheDirectory[6 + 15] = 0;
    Bytes hugeOffset = good;
    // In 32 bits, 0xFFFFFFFF plus the image's 1128 bytes wraps to 1127, which would seem to fit in
    // the 1150-byte file.
    hugeOffset[6 + 12] = hugeOffset[6 + 13] = hugeOffset[6 + 14] = hugeOffset[6 + 15] = 0xFF;
    Bytes noImages = good;
    noImages[4] = 0;
    Bytes directoryTooLong = good;
    // 200 entries would need 6 + 200 × 16 = 3206 bytes, more than the whole file.
    directoryTooLong[4] = 200;
    // In the cases with two images the first is sound, so they also show that one bad entry
    // refuses the whole file.
    const BadFile cases[] = {
        {"header only", Bytes(good.begin(), good.begin() + 6)},
        {"no images", noImages},
        {"directory past the data", directoryTooLong},
        {"an image of no bytes", IconFile({Entry(16, 32, 0), {32, 32, 32, {}}})},
        {"the second image runs past the end", pastTheEnd},
        {"an image inside the directory", intoTheDirectory},
        {"an offset that would wrap", hugeOffset},
    };
    for (const auto& c : cases) {
        CIconFile file;
        EXPECT_FALSE(file.LoadFromMemory(c.bytes, 10, 1 << 20)) << c.name;
        EXPECT_EQ(file.GetCount(), 0u) << c.name;
        EXPECT_EQ(file.GetIcon(16, 16), nullptr) << c.name;
    }
}

TEST(IconFile, ImagesShorterThanTheirHeaderSaysOrOfAPaletteGiveNoIcon) {
    Stored cut = Entry(16, 32, 0xFF000000);
    cut.bytes.resize(cut.bytes.size() - 10);  // the mask's last row is missing
    CIconFile file;
    // Loading succeeds because the directory gives the shortened size; only building the icon
    // compares the bytes with the image's own header.
    ASSERT_TRUE(file.LoadFromMemory(IconFile({cut}), 10, 1 << 20));
    EXPECT_EQ(file.GetIcon(16, 16), nullptr);
    ASSERT_TRUE(file.LoadFromMemory(IconFile({Entry(16, 8, 0xFF000000)}), 10, 1 << 20));
    EXPECT_EQ(file.GetIcon(16, 16), nullptr);
}

TEST(IconFile, TakesImagesWhileTheyFitTheLimits) {
    const Bytes bytes = IconFile({Entry(16, 32, 0xFF000001), Entry(32, 32, 0xFF000002), Entry(48, 32, 3)});
    CIconFile file;
    ASSERT_TRUE(file.LoadFromMemory(bytes, 2, 1 << 20));
    EXPECT_EQ(file.GetCount(), 2u);
    const std::size_t first = Image(16, 16, 32, 0).size();
    // The first image takes 1128 bytes, so 1138 leaves no room for the second, which needs 4264.
    ASSERT_TRUE(file.LoadFromMemory(bytes, 10, first + 10));
    EXPECT_EQ(file.GetCount(), 1u) << "the second image ends the loop";
    EXPECT_EQ(Show(file, 48, 48).pixel, 0xFF000001u);
}

}  // namespace
