#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "foundation/DeviceId.h"
#include "foundation/HexMd5.h"

namespace {

std::string Md5HexOf(const std::string& text) {
    return Md5Hex(text.data(), text.size());
}

TEST(HexMd5, HexEncodesLowerCase) {
    const unsigned char bytes[] = {0x00, 0x0A, 0xFF, 0x5c};
    EXPECT_EQ(HexEncode(bytes, sizeof bytes), "000aff5c");
    EXPECT_EQ(HexEncode(bytes, 0), "");
}

TEST(HexMd5, DigestsOfKnownTexts) {
    EXPECT_EQ(Md5HexOf("a"), "0cc175b9c0f1b6a831c399e269772661");
    EXPECT_EQ(Md5HexOf("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
    EXPECT_EQ(Md5HexOf(""), "");
    EXPECT_EQ(Md5Hex(nullptr, 5), "");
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
    ASSERT_EQ(fmt::format("{:o}", mac), octal);
    EXPECT_EQ(GetDeviceId(adapters), Md5HexOf(octal));
    EXPECT_EQ(GetDeviceId(std::span(adapters).first(3)), "");
    EXPECT_EQ(GetDeviceId({}), "");
}

}  // namespace
