#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/IconFormat.h"
#include "platform/gdi/BitmapInfo.h"

namespace {

struct Header {
    std::int32_t width;
    std::int32_t height;
    std::uint16_t planes;
    std::uint16_t bitCount;
    std::uint32_t colorsUsed = 0;
    std::uint32_t size = 40;
};

// An image as an icon file stores it: the header at an odd address (icon data has no alignment), then `extra`
// bytes.
class StoredImage {
public:
    StoredImage(const Header& h, std::size_t extra) : m_bytes(1 + 40 + extra) {
        plat::BITMAPINFOHEADER header;
        header.biSize = h.size;
        header.biWidth = h.width;
        header.biHeight = h.height;
        header.biPlanes = h.planes;
        header.biBitCount = h.bitCount;
        header.biClrUsed = h.colorsUsed;
        std::memcpy(Data(), &header, sizeof header);
    }

    std::uint8_t* Data() { return m_bytes.data() + 1; }
    std::uint32_t Size() const { return static_cast<std::uint32_t>(m_bytes.size() - 1); }

    IconImage Prepare(std::uint32_t size) {
        IconImage image;
        image.data = Data();
        image.dataSize = size;
        m_prepared = PrepareIconImage(&image);
        return image;
    }
    bool Prepared() const { return m_prepared; }

private:
    std::vector<std::uint8_t> m_bytes;
    bool m_prepared = false;
};

TEST(IconFormat, ColourCountsAndTableSizes) {
    struct Case {
        std::uint16_t bitCount;
        std::uint32_t colorsUsed;
        std::uint32_t count;
    };
    const Case cases[] = {{1, 0, 2},  {4, 0, 16}, {8, 0, 256}, {16, 0, 0},
                          {24, 0, 0}, {32, 0, 0}, {8, 5, 5},   {24, 3, 3}};
    for (const auto& [bitCount, colorsUsed, count] : cases) {
        StoredImage image({16, 32, 1, bitCount, colorsUsed}, 0);
        EXPECT_EQ(GetDibColorCount(image.Data()), count);
        EXPECT_EQ(GetDibColorTableSize(image.Data()), count * 4);
        EXPECT_EQ(GetDibBits(image.Data()), image.Data() + 40 + count * 4);
    }
}

TEST(IconFormat, RowStridesRoundUpToWholeWords) {
    struct Case {
        std::int32_t width;
        std::uint16_t bitCount;
        std::int64_t stride;
    };
    const Case cases[] = {{1, 1, 4}, {32, 1, 4}, {33, 1, 8}, {3, 24, 12}, {16, 32, 64}, {16, 4, 8}, {0, 8, 0}};
    for (const auto& [width, bitCount, stride] : cases) {
        StoredImage image({width, 2, 1, bitCount}, 0);
        EXPECT_EQ(GetDibRowStride(image.Data()), stride) << width << "x" << bitCount;
    }
    StoredImage twoPlanes({8, 2, 2, 4}, 0);
    EXPECT_EQ(GetDibRowStride(twoPlanes.Data()), 8);
}

TEST(IconFormat, PreparesTheSixteenPixelFourBitImage) {
    // 64 bytes of table, 8 × 16 of colour rows, 4 × 16 of mask rows.
    StoredImage stored({16, 32, 1, 4}, 64 + 128 + 64);
    const IconImage image = stored.Prepare(stored.Size());
    ASSERT_TRUE(stored.Prepared());
    EXPECT_EQ(image.width, 16);
    EXPECT_EQ(image.height, 16);
    EXPECT_EQ(image.bitsPerPixel, 4);
    EXPECT_EQ(image.header, stored.Data());
    EXPECT_EQ(image.colorBits - stored.Data(), 104);
    EXPECT_EQ(image.maskBits - stored.Data(), 232);
}

TEST(IconFormat, TruncatedImagesAreRefusedAtEveryPart) {
    StoredImage stored({16, 32, 1, 4}, 64 + 128 + 64);
    const std::uint32_t whole = stored.Size();
    // Every length short of the whole image cuts into the header, the table, the colour rows or the mask.
    for (std::uint32_t size = 0; size < whole; ++size) {
        const IconImage image = stored.Prepare(size);
        EXPECT_FALSE(stored.Prepared()) << size;
        EXPECT_EQ(image.colorBits, nullptr);
        EXPECT_EQ(image.maskBits, nullptr);
    }
    stored.Prepare(whole);
    EXPECT_TRUE(stored.Prepared());
}

TEST(IconFormat, HeadersThatPointOutsideTheImageAreRefused) {
    const Header headers[] = {
        {16, 32, 1, 32, 0, 0xFFFFFFF0},  // header size beyond the data
        {16, 32, 1, 32, 0, 12},          // header too short to be one
        {16, 32, 1, 8, 0x40000000},      // colour table larger than its 16-bit size
        {16, 32, 1, 8, 100000},          // colour table beyond the data
        {256, 32, 0xFFFF, 0xFFFF},       // rows far wider than the data
        {16, 512, 1, 32},                // rows far more than the data
        {-16, 32, 1, 32},                // negative width
        {16, -32, 1, 32},                // negative height: the mask would lie before the colour rows
    };
    for (const auto& header : headers) {
        StoredImage stored(header, 4096);
        stored.Prepare(stored.Size());
        EXPECT_FALSE(stored.Prepared()) << header.width << "x" << header.height;
    }
}

// An icon file describes each image by one byte per side, 0 meaning 256: an image of no pixels or with a side beyond
// 256 is refused, however many bytes it brings.
TEST(IconFormat, EmptyOrOversizedImagesAreRefused) {
    const struct {
        Header header;
        bool prepared;
    } cases[] = {
        {{0, 0x7FFFFFFF, 1, 32}, false},                                                    // no columns, 2^30 rows
        {{0, 32, 1, 32}, false},         {{16, 0, 1, 32}, false}, {{16, 1, 1, 32}, false},  // half a row
        {{16, -1, 1, 32}, false},        {{257, 2, 1, 1}, false}, {{1, 514, 1, 1}, false},  {{1, 2, 1, 1}, true},
        {{256, 2, 1, 1}, true},          {{1, 512, 1, 1}, true},  {{256, 512, 1, 1}, true},
    };
    for (const auto& c : cases) {
        StoredImage stored(c.header, 8 + 2 * 36 * 257);
        stored.Prepare(stored.Size());
        EXPECT_EQ(stored.Prepared(), c.prepared) << c.header.width << "x" << c.header.height;
    }
}

TEST(IconFormat, SizesAreFilledFromAReadableHeaderEvenWhenTheLayoutIsRefused) {
    StoredImage odd({16, 33, 1, 32}, 16 * 64 + 16 * 4);
    IconImage image = odd.Prepare(odd.Size());
    EXPECT_TRUE(odd.Prepared());
    EXPECT_EQ(image.height, 16);
    StoredImage negative({16, -33, 1, 32}, 0);
    image = negative.Prepare(negative.Size());
    EXPECT_FALSE(negative.Prepared());
    EXPECT_EQ(image.height, -16);
}

TEST(IconFormat, NullRecordOrDataIsRefused) {
    EXPECT_FALSE(PrepareIconImage(nullptr));
    IconImage image;
    image.dataSize = 100;
    EXPECT_FALSE(PrepareIconImage(&image));
}

TEST(IconEntry, SortsByWidthThenHeightThenBitsIgnoringTheIndex) {
    const IconEntry a{16, 48, 32, 0};
    const IconEntry b{32, 16, 4, 1};
    EXPECT_TRUE(a.IsLess(b));
    EXPECT_FALSE(b.IsLess(a));
    EXPECT_TRUE((IconEntry{32, 32, 8, 0}.IsLess(IconEntry{32, 32, 32, 0})));
    EXPECT_TRUE((IconEntry{32, 16, 32, 0}.IsLess(IconEntry{32, 32, 8, 0})));
    const IconEntry c{32, 32, 32, 4};
    const IconEntry d{32, 32, 32, 9};
    EXPECT_FALSE(c.IsLess(d));
    EXPECT_FALSE(d.IsLess(c));
    EXPECT_TRUE(c.Equals(d));
    EXPECT_FALSE(c.Equals(b));

    std::vector<IconEntry> entries{{48, 48, 32, 0}, {16, 16, 32, 1}, {32, 32, 4, 2}, {16, 16, 8, 3}, {32, 32, 32, 4}};
    std::ranges::sort(entries, [](const IconEntry& x, const IconEntry& y) { return x.IsLess(y); });
    std::vector<std::uint32_t> order;
    for (const auto& entry : entries) {
        order.push_back(entry.imageIndex);
    }
    EXPECT_EQ(order, (std::vector<std::uint32_t>{3, 1, 2, 4, 0}));
}

}  // namespace
