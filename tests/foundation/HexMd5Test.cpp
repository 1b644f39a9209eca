/*
 * Checks hex coding, the MD5 and SHA-256 helpers and the device id against fixed values. The
 * digest helpers that return text give an empty text for empty input, while the raw MD5 digest
 * hashes it like other input. The device-id test takes its expected value from the same MD5
 * helper.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/DeviceId.h"
#include "foundation/HexMd5.h"

namespace {

// An empty text still passes a non-null pointer, so this reaches the zero-length case, not the
// null one.
std::string Md5HexOf(const std::string& text) {
    return Md5Hex(text.data(), text.size());
}

TEST(HexMd5, HexEncodesLowerCase) {
    const unsigned char bytes[] = {0x00, 0x0A, 0xFF, 0x5c};
    EXPECT_EQ(foundation::HexEncode(bytes, sizeof bytes), "000aff5c");
    EXPECT_EQ(foundation::HexEncode(bytes, 0), "");
}

TEST(HexMd5, DigestsOfKnownTexts) {
    EXPECT_EQ(Md5HexOf("a"), "0cc175b9c0f1b6a831c399e269772661");
    EXPECT_EQ(Md5HexOf("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
    EXPECT_EQ(Md5HexOf(""), "");
    EXPECT_EQ(Md5Hex(nullptr, 5), "");
}

TEST(HexMd5, HexToBytesReadsWholePairsUpToTheFirstOtherCharacter) {
    struct Case {
        std::string text;
        std::size_t maximum;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"0aFfz9", 8, {0x0A, 0xFF}},
        {"0aFf", 1, {0x0A}},
        {"0aF", 8, {0x0A}},  // a lone last digit is no byte
        {"", 8, {}},
        {"g0", 8, {}},
        {"0g", 8, {}},
        {"DEADbeef", 8, {0xDE, 0xAD, 0xBE, 0xEF}},
        {"00", 0, {}},
    };
    for (const auto& c : cases) {
        // The output's size is the limit on bytes written. Cutting it to the returned count leaves
        // only what was reported: "0aFfz9" gives 2 bytes, as reading stops at the z and never
        // reaches the 9.
        std::vector<std::uint8_t> output(c.maximum, 0x55);
        const std::size_t count = HexToBytes(c.text, output);
        output.resize(count);
        EXPECT_EQ(output, c.bytes) << c.text;
    }
}

TEST(HexMd5, RawMd5DigestIncludingTheEmptyInput) {
    Md5Bytes digest{};
    ASSERT_TRUE(foundation::Md5Digest("a", 1, digest));
    EXPECT_EQ(foundation::HexEncode(digest.data(), digest.size()), "0cc175b9c0f1b6a831c399e269772661");
    ASSERT_TRUE(foundation::Md5Digest(nullptr, 0, digest));
    EXPECT_EQ(foundation::HexEncode(digest.data(), digest.size()), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(HexMd5, Sha256OfKnownTexts) {
    EXPECT_EQ(Sha256Hex("abc", 3), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Sha256Hex("", 0), "");
    EXPECT_EQ(Sha256Hex(nullptr, 3), "");
}

TEST(DeviceId, TheFirstQualifyingAdapterGivesTheDigestOfItsOctalHardwareAddress) {
    const std::uint64_t mac = 0x0000563412efcdabULL;  // ab:cd:ef:12:34:56 read little-endian
    const std::vector<AdapterIdentity> adapters{
        {"", 0x1111},         // no address
        {"0.0.0.0", 0x2222},  // unconfigured
        {"192.168.1.5", 0},   // no hardware address
        {"10.0.0.7", mac},   {"10.0.0.8", 0x3333},
    };
    const std::string octal = "2543202273746653";
    // Guards the literal, so that a mismatch below points to the device id and not to the expected
    // text.
    ASSERT_EQ(fmt::format("{:o}", mac), octal);
    EXPECT_EQ(GetDeviceId(adapters), Md5HexOf(octal));
    // Each of the first three adapters fails on its address or its hardware address, so none is
    // left to hash.
    EXPECT_EQ(GetDeviceId(std::span(adapters).first(3)), "");
    EXPECT_EQ(GetDeviceId({}), "");
}

}  // namespace
