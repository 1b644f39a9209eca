/*
 * Checks Base64 in both directions. Encoding gives one unbroken padded line, and decoding is
 * strict about length, padding and characters. Base64Decode writes into a buffer the caller has
 * sized and returns a count or a negative code, while Base64DecodeToBuffer sizes its output itself
 * and returns a bool.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Base64.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string Encode(const std::string& text) {
    return Base64Encode(text.data(), text.size());
}

TEST(Base64, EncodesWithPaddingAndNoLineBreaks) {
    EXPECT_EQ(Encode("A"), "QQ==");
    EXPECT_EQ(Encode("AB"), "QUI=");
    EXPECT_EQ(Encode("ABC"), "QUJD");
    EXPECT_EQ(Encode(""), "");
    // A null pointer gives an empty text even with a length of 3.
    EXPECT_EQ(Base64Encode(nullptr, 3), "");
    const std::string longText(100, '\xFB');
    const std::string encoded = Encode(longText);
    // 100 bytes fill 34 blocks of 3, the last one padded, and 34 * 4 = 136 characters.
    EXPECT_EQ(encoded.size(), 136u);
    EXPECT_EQ(encoded.find('\n'), std::string::npos);
    // Three bytes 0xFB split into the 6-bit values 62, 63, 47 and 59, which cover both "+" and
    // "/".
    EXPECT_EQ(encoded.substr(0, 4), "+/v7");
}

TEST(Base64, DecodeCountsOnlyTheBytesThePaddingLeavesReal) {
    struct Case {
        std::string text;
        int count;
    };
    // Count is raw bytes less padding: "QUJDRA==" has 2 blocks, so 6 - 2 = 4. Text of incomplete
    // blocks, misplaced or excess padding, blanks and line breaks give -1.
    const Case cases[] = {
        {"QUJD", 3},   {"QUI=", 2},  {"QQ==", 1},  {"QUJDRA==", 4}, {"", 0},       {"QQ", -1},
        {"QU JD", -1}, {"QQ=A", -1}, {"====", -1}, {"Q===", -1},    {"QQ=\n", -1}, {"QUJD!!!!", -1},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> output(16);
        EXPECT_EQ(Base64Decode(output, c.text.data(), c.text.size()), c.count) << c.text;
    }
    std::vector<std::uint8_t> output(16);
    ASSERT_EQ(Base64Decode(output, "QUI=", 4), 2);
    EXPECT_EQ(output[0], 'A');
    EXPECT_EQ(output[1], 'B');
}

TEST(Base64, DecodeRefusesAnOutputTooSmallForTheRawBlocks) {
    std::vector<std::uint8_t> output(2);
    // "QUI=" holds 2 real bytes, but room for the whole 3-byte block is required; -2 tells this
    // from bad text.
    EXPECT_EQ(Base64Decode(output, "QUI=", 4), -2);
    output.resize(3);
    EXPECT_EQ(Base64Decode(output, "QUI=", 4), 2);
}

TEST(Base64, DecodeToBufferNeedsFourCharactersOfValidText) {
    Bytes out{9};
    EXPECT_FALSE(Base64DecodeToBuffer(nullptr, 4, out));
    EXPECT_FALSE(Base64DecodeToBuffer("QUI", 3, out));
    EXPECT_FALSE(Base64DecodeToBuffer("QU!=", 4, out));
    // A refused text leaves the output as it was.
    EXPECT_EQ(out, Bytes{9});
    ASSERT_TRUE(Base64DecodeToBuffer("QUI=", 4, out));
    EXPECT_EQ(out, (Bytes{'A', 'B'}));
}

TEST(Base64, EveryLengthRoundTrips) {
    // Lengths 1 to 69 pass through each padding case many times.
    for (std::size_t length = 1; length < 70; ++length) {
        Bytes bytes(length);
        for (std::size_t i = 0; i < length; ++i) {
            bytes[i] = static_cast<std::uint8_t>(i * 37 + length);
        }
        const std::string text = Base64Encode(bytes.data(), bytes.size());
        Bytes decoded;
        ASSERT_TRUE(Base64DecodeToBuffer(text.data(), text.size(), decoded)) << length;
        EXPECT_EQ(decoded, bytes) << length;
    }
}

}  // namespace
