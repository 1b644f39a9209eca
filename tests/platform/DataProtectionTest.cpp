#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ipc/Paths.h"
#include "platform/kernel/Diagnostics.h"
#include "platform/kernel/Thread.h"
#include "platform/system/DataProtection.h"
#include "tests/support/FileBytes.h"
#include "tests/support/OtherUser.h"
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
    ASSERT_TRUE(plat::CryptProtectData(Bytes("correct horse battery staple"), {}, &blob));
    EXPECT_FALSE(Contains(blob, "horse"));
    EXPECT_TRUE(plat::IsProtectedDataBlob(blob));
    std::vector<std::uint8_t> data;
    ASSERT_TRUE(plat::CryptUnprotectData(blob, {}, &data));
    EXPECT_EQ(data, Bytes("correct horse battery staple"));

    const auto key = root / "state" / "talvik" / "data-protection.key";
    EXPECT_EQ(test::FileMode(key), 0600u);
    EXPECT_EQ(test::ReadFileBytes(key).size(), 32u);

    std::vector<std::uint8_t> again;
    ASSERT_TRUE(plat::CryptProtectData(Bytes("correct horse battery staple"), {}, &again));
    EXPECT_NE(again, blob) << "every blob has a nonce of its own";
    std::vector<std::uint8_t> empty;
    ASSERT_TRUE(plat::CryptProtectData({}, {}, &empty));
    ASSERT_TRUE(plat::CryptUnprotectData(empty, {}, &data));
    EXPECT_TRUE(data.empty());
}

TEST(DataProtection, ABlobOpensOnlyWithTheEntropyItWasMadeWith) {
    test::IsolatedRoot root;
    std::vector<std::uint8_t> bound;
    ASSERT_TRUE(plat::CryptProtectData(Bytes("secret"), Bytes("Password"), &bound));
    std::vector<std::uint8_t> unbound;
    ASSERT_TRUE(plat::CryptProtectData(Bytes("secret"), {}, &unbound));
    std::vector<std::uint8_t> data;
    for (const char* other : {"", "password", "Password\n", "Passwor", "ProxyAuthPassword"}) {
        EXPECT_FALSE(plat::CryptUnprotectData(bound, Bytes(other), &data)) << other;
        EXPECT_EQ(plat::GetLastError(), plat::ERROR_INVALID_DATA) << other;
    }
    EXPECT_FALSE(plat::CryptUnprotectData(unbound, Bytes("Password"), &data));
    ASSERT_TRUE(plat::CryptUnprotectData(bound, Bytes("Password"), &data));
    EXPECT_EQ(data, Bytes("secret"));
    ASSERT_TRUE(plat::CryptUnprotectData(unbound, {}, &data));
    EXPECT_EQ(data, Bytes("secret"));
}

TEST(DataProtection, ABlobOfAnotherUsersKeyDoesNotOpen) {
    std::vector<std::uint8_t> blob;
    {
        test::IsolatedRoot first;
        ASSERT_TRUE(plat::CryptProtectData(Bytes("secret"), {}, &blob));
    }
    test::IsolatedRoot second;
    std::vector<std::uint8_t> data{1, 2, 3};
    EXPECT_FALSE(plat::CryptUnprotectData(blob, {}, &data)) << "no key exists yet for this user";
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(data.empty());
    std::vector<std::uint8_t> own;
    ASSERT_TRUE(plat::CryptProtectData(Bytes("own"), {}, &own));
    EXPECT_FALSE(plat::CryptUnprotectData(blob, {}, &data)) << "this user's key is another key";
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_INVALID_DATA);
    EXPECT_TRUE(plat::IsProtectedDataBlob(blob));
}

TEST(DataProtection, EveryChangedByteOrCutIsDetected) {
    test::IsolatedRoot root;
    std::vector<std::uint8_t> blob;
    ASSERT_TRUE(plat::CryptProtectData(Bytes("secret"), {}, &blob));
    std::vector<std::uint8_t> data;
    for (std::size_t i = 0; i < blob.size(); ++i) {
        std::vector<std::uint8_t> changed = blob;
        changed[i] ^= 0x01;
        EXPECT_FALSE(plat::CryptUnprotectData(changed, {}, &data)) << "byte " << i;
    }
    for (std::size_t length = 0; length < blob.size(); ++length) {
        EXPECT_FALSE(plat::CryptUnprotectData({blob.data(), length}, {}, &data)) << "length " << length;
    }
    EXPECT_FALSE(plat::IsProtectedDataBlob(Bytes("plain password")));
}

// Collects the layer's diagnostic lines for the length of a scope.
class DiagnosticLines {
public:
    DiagnosticLines() {
        plat::SetDiagnosticReporter([this](std::string_view line) {
            std::lock_guard lock(m_mutex);
            m_lines.emplace_back(line);
        });
    }
    ~DiagnosticLines() { plat::SetDiagnosticReporter(nullptr); }

    std::size_t Count(std::string_view part) const {
        std::lock_guard lock(m_mutex);
        return std::ranges::count_if(m_lines, [&](const std::string& line) { return line.find(part) != line.npos; });
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

class DataProtectionKeyTest : public testing::Test {
protected:
    std::filesystem::path State() const { return m_root / "state" / "talvik"; }
    std::filesystem::path Key() const { return State() / "data-protection.key"; }
    // A blob under a key that exists from then on.
    std::vector<std::uint8_t> Protected() {
        std::vector<std::uint8_t> blob;
        EXPECT_TRUE(plat::CryptProtectData(Bytes("secret"), {}, &blob));
        return blob;
    }
    // Refused and reported when opening and when protecting; protecting puts a new private key in its place,
    // under which the older blob does not open.
    void ExpectRefusedAndReplaced(const std::vector<std::uint8_t>& blob, const std::string& oldKey) {
        std::vector<std::uint8_t> data;
        EXPECT_FALSE(plat::CryptUnprotectData(blob, {}, &data));
        EXPECT_EQ(plat::GetLastError(), plat::ERROR_ACCESS_DENIED);
        EXPECT_EQ(test::ReadFileBytes(Key()), oldKey) << "opening makes no key";
        EXPECT_EQ(m_lines.Count("is open to others or not this user's; it is refused"), 1u);

        std::vector<std::uint8_t> again;
        ASSERT_TRUE(plat::CryptProtectData(Bytes("again"), {}, &again));
        EXPECT_EQ(m_lines.Count("; it is refused and replaced"), 1u);
        EXPECT_NE(test::ReadFileBytes(Key()), oldKey);
        EXPECT_EQ(test::ReadFileBytes(Key()).size(), 32u);
        EXPECT_EQ(test::FileMode(Key()), 0600u);
        EXPECT_EQ(test::FolderEntries(State()), std::vector<std::string>{"data-protection.key"});
        EXPECT_FALSE(plat::CryptUnprotectData(blob, {}, &data));
        EXPECT_TRUE(plat::CryptUnprotectData(again, {}, &data));
    }

    test::IsolatedRoot m_root;
    DiagnosticLines m_lines;
};

TEST_F(DataProtectionKeyTest, AKeyFileOthersMayReadIsRefusedAndReplaced) {
    const std::vector<std::uint8_t> blob = Protected();
    const std::string key = test::ReadFileBytes(Key());
    // As a copy made without keeping modes leaves it.
    std::filesystem::permissions(Key(), std::filesystem::perms::group_read | std::filesystem::perms::others_read,
                                 std::filesystem::perm_options::add);
    ExpectRefusedAndReplaced(blob, key);
}

TEST_F(DataProtectionKeyTest, AKeyFileOfAnotherUserIsRefusedAndReplaced) {
    if (!test::CanActAsOtherUser()) {
        GTEST_SKIP() << "needs root to give a file to another user";
    }
    const std::vector<std::uint8_t> blob = Protected();
    const std::string key = test::ReadFileBytes(Key());
    ASSERT_EQ(::chown(Key().c_str(), test::kOtherUser, test::kOtherUser), 0);
    ExpectRefusedAndReplaced(blob, key);
}

TEST_F(DataProtectionKeyTest, NoKeyIsUsedFromAStateFolderOthersMayUse) {
    const std::vector<std::uint8_t> blob = Protected();
    const std::string key = test::ReadFileBytes(Key());
    std::filesystem::permissions(State(), std::filesystem::perms::others_exec | std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::add);
    std::vector<std::uint8_t> data;
    EXPECT_FALSE(plat::CryptUnprotectData(blob, {}, &data));
    std::vector<std::uint8_t> again;
    EXPECT_FALSE(plat::CryptProtectData(Bytes("again"), {}, &again));
    EXPECT_EQ(m_lines.Count("is not this user's alone; its key is not used"), 2u);
    EXPECT_EQ(test::ReadFileBytes(Key()), key);

    std::filesystem::permissions(State(), std::filesystem::perms::owner_all);
    EXPECT_TRUE(plat::CryptUnprotectData(blob, {}, &data));
}

}  // namespace
