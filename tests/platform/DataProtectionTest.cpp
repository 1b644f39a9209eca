#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/DataProtection.h"
#include "platform/Paths.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"

namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

bool Contains(const std::vector<std::uint8_t>& haystack, std::string_view needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

TEST(DataProtection, ABlobOpensForItsUserAndHidesTheData) {
    test::IsolatedRoot root;
    std::vector<std::uint8_t> blob;
    ASSERT_TRUE(plat::CryptProtectData(Bytes("correct horse battery staple"), &blob));
    EXPECT_FALSE(Contains(blob, "horse"));
    EXPECT_TRUE(plat::IsProtectedDataBlob(blob));
    std::vector<std::uint8_t> data;
    ASSERT_TRUE(plat::CryptUnprotectData(blob, &data));
    EXPECT_EQ(data, Bytes("correct horse battery staple"));

    const auto key = root / "state" / "talvik" / "data-protection.key";
    EXPECT_EQ(test::FileMode(key), 0600u);
    EXPECT_EQ(test::ReadFileBytes(key).size(), 32u);

    std::vector<std::uint8_t> again;
    ASSERT_TRUE(plat::CryptProtectData(Bytes("correct horse battery staple"), &again));
    EXPECT_NE(again, blob) << "every blob has a nonce of its own";
    std::vector<std::uint8_t> empty;
    ASSERT_TRUE(plat::CryptProtectData({}, &empty));
    ASSERT_TRUE(plat::CryptUnprotectData(empty, &data));
    EXPECT_TRUE(data.empty());
}

TEST(DataProtection, ABlobOfAnotherUsersKeyDoesNotOpen) {
    std::vector<std::uint8_t> blob;
    {
        test::IsolatedRoot first;
        ASSERT_TRUE(plat::CryptProtectData(Bytes("secret"), &blob));
    }
    test::IsolatedRoot second;
    std::vector<std::uint8_t> data{1, 2, 3};
    EXPECT_FALSE(plat::CryptUnprotectData(blob, &data)) << "no key exists yet for this user";
    EXPECT_TRUE(data.empty());
    std::vector<std::uint8_t> own;
    ASSERT_TRUE(plat::CryptProtectData(Bytes("own"), &own));
    EXPECT_FALSE(plat::CryptUnprotectData(blob, &data)) << "this user's key is another key";
    EXPECT_TRUE(plat::IsProtectedDataBlob(blob));
}

TEST(DataProtection, EveryChangedByteOrCutIsDetected) {
    test::IsolatedRoot root;
    std::vector<std::uint8_t> blob;
    ASSERT_TRUE(plat::CryptProtectData(Bytes("secret"), &blob));
    std::vector<std::uint8_t> data;
    for (std::size_t i = 0; i < blob.size(); ++i) {
        std::vector<std::uint8_t> changed = blob;
        changed[i] ^= 0x01;
        EXPECT_FALSE(plat::CryptUnprotectData(changed, &data)) << "byte " << i;
    }
    for (std::size_t length = 0; length < blob.size(); ++length) {
        EXPECT_FALSE(plat::CryptUnprotectData({blob.data(), length}, &data)) << "length " << length;
    }
    EXPECT_FALSE(plat::IsProtectedDataBlob(Bytes("plain password")));
}

}  // namespace
