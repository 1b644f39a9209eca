/*
 * Checks the picture cache in memory and on disk, with a settings folder of its own for each test.
 * Put keeps an entry in memory and writes a .tmb file under Temp, while Get answers from memory
 * first and otherwise reads the file. A second cache on the same folder therefore acts as a
 * restart. Forget drops the entry in memory, and Remove deletes the file as well.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "contacts/CCachedImage.h"
#include "contacts/CImageCache.h"
#include "contacts/Md5Text.h"
#include "foundation/PathText.h"
#include "platform/kernel/UniqueFd.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPictures.h"

namespace {

namespace fs = std::filesystem;

// Being 32 lower-case hex digits, this key is used as the file name unchanged; keys of another
// form are hashed first.
constexpr const char* kLogoKey = "0123456789abcdef0123456789abcdef";

// Only a view: the text must outlive its use. A temporary made in the call, as in Bytes("abc"),
// lasts until Put has returned.
std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Writes the number as four bytes, lowest first, on any host: 0x01020304 becomes 04 03 02 01, the
// byte order of the cache's files.
std::string Number(std::uint32_t value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
            static_cast<char>((value >> 16) & 0xFF), static_cast<char>((value >> 24) & 0xFF)};
}

// A cache on a settings folder of its own (made 0700, as the settings store makes it).
class ImageCacheTest : public ::testing::Test {
protected:
    ImageCacheTest() { fs::permissions(m_settings.Path(), fs::perms::owner_all); }

    std::unique_ptr<CImageCache> MakeCache() const {
        return std::make_unique<CImageCache>(foundation::PathToText(m_settings.Path()));
    }
    fs::path Temp() const { return m_settings / "Temp"; }
    fs::path Thumbnail(const std::string& name) const { return Temp() / (name + ".tmb"); }

    test::TempFolder m_settings;
    // Width and height differ, so a decoder that swapped them would be noticed.
    const std::string m_png = test::EncodePng(3, 2, std::vector<std::uint32_t>(6, 0xFF336699));
};

TEST_F(ImageCacheTest, APutPictureIsItsGoldenFileInAPrivateFolderAndDecodesAgainAfterARestart) {
    auto cache = MakeCache();
    EXPECT_EQ(test::FileMode(Temp()), 0700u);
    cache->Put(kLogoKey, Bytes("abc"), 0x01020304);
    // The length 15 is given because the literal contains zero bytes. It is made up of a header
    // length of 4, the stamp, a data length of 3 (four bytes each) and the three bytes of abc.
    EXPECT_EQ(test::ReadFileBytes(Thumbnail(kLogoKey)), std::string("\x04\0\0\0\x04\x03\x02\x01\x03\0\0\0abc", 15));
    EXPECT_EQ(test::FileMode(Thumbnail(kLogoKey)), 0600u);

    cache->Put(kLogoKey, Bytes(m_png), 1700000000);
    const auto image = cache->Get(kLogoKey);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->IsValid());
    // An entry made by Put reports stamp 0; the stamp passed in goes to the file and shows once
    // the picture is read back, as after the restart below.
    EXPECT_EQ(image->GetStamp(), 0u);
    EXPECT_EQ(image->GetImage().GetWidth(), 3);
    EXPECT_EQ(cache->Get(kLogoKey), image);

    const auto restarted = MakeCache()->Get(kLogoKey);
    ASSERT_NE(restarted, nullptr);
    EXPECT_TRUE(restarted->IsValid());
    EXPECT_EQ(restarted->GetStamp(), 1700000000u);
    EXPECT_EQ(restarted->GetImage().GetHeight(), 2);
    EXPECT_EQ(restarted->GetImage().GetBitmap()->pixels, std::vector<std::uint32_t>(6, 0xFF336699));
}

TEST_F(ImageCacheTest, FilesAreReadByTheirHeaderLengthAndAbsentWhenTheirLengthsPassTheirEnd) {
    const std::string data = Number(static_cast<std::uint32_t>(m_png.size())) + m_png;
    // The header length counts from behind itself, so the data length stands at 4 plus that value:
    // at 8 for a length of 4, at 12 for a length of 8, where four extra bytes are skipped. Below 4
    // there is no room for a stamp. Lengths close to 0xFFFFFFFF could wrap to a small number if
    // sums were done in 32 bits, so they check that the bounds test withstands that.
    const struct {
        const char* name;
        std::string content;
        bool found;
        std::uint32_t stamp;
    } cases[] = {
        {"header length 4", Number(4) + Number(77) + data, true, 77},
        {"header length 8, four bytes skipped", Number(8) + Number(78) + "skip" + data, true, 78},
        {"header length 0: no stamp", Number(0) + data, false, 0},
        {"header length 3: no stamp", Number(3) + data, false, 0},
        {"a stamp of 0", Number(4) + Number(0) + data, false, 0},
        {"no data", Number(4) + Number(79) + Number(0), false, 0},
        {"a header longer than the file", Number(0xFFFFFFF0) + Number(80) + data, false, 0},
        {"a header ending right at the end", Number(static_cast<std::uint32_t>(4 + data.size())) + Number(81) + data,
         false, 0},
        {"data longer than the file", Number(4) + Number(82) + Number(0xFFFFFFFF) + m_png, false, 0},
        {"data one byte longer than the file", Number(4) + Number(83) + data.substr(0, data.size() - 1), false, 0},
        {"three bytes", "\x04\0\0", false, 0},
        {"empty", "", false, 0},
    };
    fs::create_directory(Temp());
    fs::permissions(Temp(), fs::perms::owner_all);
    for (const auto& c : cases) {
        test::WriteFileBytes(Thumbnail(kLogoKey), c.content);
        // A new cache for each row makes sure the file is read and no earlier entry answers.
        const auto image = MakeCache()->Get(kLogoKey);
        ASSERT_EQ(image != nullptr, c.found) << c.name;
        if (image) {
            EXPECT_EQ(image->GetStamp(), c.stamp) << c.name;
            EXPECT_TRUE(image->IsValid()) << c.name;
        }
        // Only a file that decodes badly is deleted; these are left as they are.
        EXPECT_EQ(test::ReadFileBytes(Thumbnail(kLogoKey)), c.content) << c.name;
    }
}

TEST_F(ImageCacheTest, UndecodableBytesStayAnInvalidEntryUntilForgottenAndTheirFileGoesAtTheNextRead) {
    auto cache = MakeCache();
    cache->Put(kLogoKey, Bytes("no picture"), 1700000000);
    const auto entry = cache->Get(kLogoKey);
    ASSERT_NE(entry, nullptr);
    // Bytes that do not decode still give an entry, marked invalid, and repeated calls return that
    // same entry.
    EXPECT_FALSE(entry->IsValid());
    EXPECT_EQ(cache->Get(kLogoKey), entry);
    EXPECT_TRUE(fs::exists(Thumbnail(kLogoKey)));

    auto restarted = MakeCache();
    // Reading the file in a new cache fails to decode, gives no entry and deletes the file. The
    // first cache goes on answering from memory until Forget, after which it has neither entry nor
    // file.
    EXPECT_EQ(restarted->Get(kLogoKey), nullptr);
    EXPECT_FALSE(fs::exists(Thumbnail(kLogoKey)));
    EXPECT_EQ(cache->Get(kLogoKey), entry);

    cache->Forget(kLogoKey);
    EXPECT_EQ(cache->Get(kLogoKey), nullptr);
}

TEST_F(ImageCacheTest, ForgetKeepsTheFileAndRemoveDeletesIt) {
    auto cache = MakeCache();
    cache->Put(kLogoKey, Bytes(m_png), 5);
    const auto first = cache->Get(kLogoKey);
    cache->Forget(kLogoKey);
    const auto second = cache->Get(kLogoKey);
    ASSERT_NE(second, nullptr);
    // The first image is still held, so a different pointer proves that a new one was made from
    // the file, whose stamp of 5 it carries.
    EXPECT_NE(second, first);
    EXPECT_EQ(second->GetStamp(), 5u);

    cache->Remove(kLogoKey);
    EXPECT_FALSE(fs::exists(Thumbnail(kLogoKey)));
    EXPECT_EQ(cache->Get(kLogoKey), nullptr);
    EXPECT_EQ(cache->Get("never stored"), nullptr);
}

TEST_F(ImageCacheTest, KeysThatAreNoLowerCaseDigestNameTheirFileByTheirMd5InsideTemp) {
    // Paths, a prefixed id, an upper-case digest and an empty key all have to be hashed. Used as
    // it stands, "../x" would put its file beside Temp, which the check of the settings folder
    // would show.
    const std::string keys[] = {
        "../x", "a/b", "/etc/passwd", "C##0123456789abcdef0123456789abcdef", "0123456789ABCDEF0123456789ABCDEF", ""};
    auto cache = MakeCache();
    for (const std::string& key : keys) {
        cache->Put(key, Bytes(m_png), 9);
    }
    std::vector<std::string> expected;
    for (const std::string& key : keys) {
        expected.push_back(BUDDY_::Md5Text(key) + ".tmb");
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(test::FolderEntries(Temp()), expected);
    EXPECT_EQ(test::FolderEntries(m_settings.Path()), std::vector<std::string>{"Temp"});
    for (const std::string& key : keys) {
        // Forgetting first forces a read from disk, so Get must arrive at the same file name as
        // Put did.
        cache->Forget(key);
        ASSERT_NE(cache->Get(key), nullptr) << key;
        EXPECT_EQ(cache->Get(key)->GetStamp(), 9u) << key;
    }
}

TEST_F(ImageCacheTest, AReplacedFileIsNeverTruncatedUnderAReader) {
    auto cache = MakeCache();
    cache->Put(kLogoKey, Bytes(m_png), 1);
    const std::string before = test::ReadFileBytes(Thumbnail(kLogoKey));
    // The open descriptor stays with the file it was opened on. If Put rewrote that file in place,
    // the read below would find the new, shorter content.
    const plat::UniqueFd reader(::open(Thumbnail(kLogoKey).c_str(), O_RDONLY | O_CLOEXEC));

    cache->Put(kLogoKey, Bytes("x"), 2);

    // Sixteen spare bytes let a file that had grown show up as a longer read.
    std::string seen(before.size() + 16, '\0');
    EXPECT_EQ(::pread(reader.Get(), seen.data(), seen.size(), 0), static_cast<ssize_t>(before.size()));
    EXPECT_EQ(seen.substr(0, before.size()), before);
    // Replacing the file also leaves no second file behind in Temp.
    EXPECT_EQ(test::FolderEntries(Temp()), std::vector<std::string>{std::string(kLogoKey) + ".tmb"});
}

TEST_F(ImageCacheTest, ASettingsFolderOthersMayWriteToGetsNoFiles) {
    fs::permissions(m_settings.Path(), fs::perms::group_write, fs::perm_options::add);
    auto cache = MakeCache();
    cache->Put(kLogoKey, Bytes(m_png), 3);
    // Not even Temp is created when the group may write to the settings folder, yet the picture is
    // still served from memory.
    EXPECT_TRUE(test::FolderEntries(m_settings.Path()).empty());
    ASSERT_NE(cache->Get(kLogoKey), nullptr);
    EXPECT_TRUE(cache->Get(kLogoKey)->IsValid());
}

}  // namespace
