/*
 * Checks how the gallery keeps the two files of a picture, its thumbnail and the full image, in
 * the `SharedImages` folder under the settings folder. The fixture builds one item with both sets
 * of bytes and a gallery on a temporary folder; the tests then save through the gallery or put
 * files in place by hand, clear the item's bytes and load them again. They cover names and access
 * rights, a save that fails halfway, alternative names, empty or missing files and a gallery with
 * no settings folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "history/CGallery.h"
#include "history/HistoryTime.h"
#include "tests/history/HistoryItemSupport.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"

namespace {

using test::FileMode;
using test::FolderEntries;
using test::ReadFileBytes;

// A file of the user's alone, as the gallery writes them; it refuses to read one that others may use.
void WritePrivateFile(const std::filesystem::path& path, std::string_view bytes) {
    test::WriteFileBytes(path, bytes);
    // Narrows the rights after the write, whatever the umask gave the new file; the cases that
    // expect a load depend on it.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// A received picture whose sent time is 250 ms past a whole second, so that its two alternative names (by the sent
// time in milliseconds, as is and raised by 999 on a whole second) differ from its own name.
class GalleryFilesTest : public ::testing::Test {
protected:
    GalleryFilesTest() {
        plat::FILETIME sent = history::StoredSecondsToFileTime(1700000000);
        // A file time counts units of 100 ns, so 10000 of them make 1 ms and this adds 2,500,000.
        sent.value += 250 * 10000;
        m_item = std::make_shared<CHistoryItemImage>(true, *m_contacts.Make(L"night"), L"night", L"Night", sent,
                                                     history::StoredSecondsToFileTime(1700000100), "image/png",
                                                     CHistoryItemImage::kLibrary);
        // The two texts differ, so a mix-up of thumbnail and picture would show.
        m_item->Bytes(true) = "thumbnail bytes";
        m_item->Bytes(false) = "picture bytes";
    }

    std::filesystem::path Folder() const { return m_settings / "SharedImages"; }
    std::filesystem::path FileOf(const std::string& name) const { return Folder() / name; }

    history_test::Contacts m_contacts;
    test::TempFolder m_settings;
    // Declared after the settings folder it is built on, so it also goes before that folder does.
    std::shared_ptr<CGallery> m_owner =
        std::make_shared<CGallery>(nullptr, m_settings.Path().wstring(), commands::Services{});
    CGallery& m_gallery = *m_owner;
    std::shared_ptr<CHistoryItemImage> m_item;
};

TEST_F(GalleryFilesTest, BothFilesAreTheUsersAloneAndWrittenWholeUnderTheItemsNames) {
    // Nothing has been saved yet, so the folder and its rights come from building the gallery.
    EXPECT_EQ(FileMode(Folder()), 0700u);
    ASSERT_TRUE(m_gallery.SaveImageFiles(*m_item));
    const std::string thumbnail = m_item->GetFileName(true);
    const std::string picture = m_item->GetFileName(false);
    // The thumbnail's name ends in 0 with an extension, the picture's in 1 with none.
    EXPECT_TRUE(thumbnail.ends_with("-0.png"));
    EXPECT_TRUE(picture.ends_with("-1"));
    // No temporary file stays beside them.
    EXPECT_EQ(FolderEntries(Folder()), (std::vector<std::string>{thumbnail, picture}));
    for (const auto& name : {thumbnail, picture}) {
        EXPECT_EQ(FileMode(FileOf(name)), 0600u) << name;
    }
    EXPECT_EQ(ReadFileBytes(FileOf(thumbnail)), "thumbnail bytes");
    EXPECT_EQ(ReadFileBytes(FileOf(picture)), "picture bytes");
    EXPECT_TRUE(m_gallery.HasImageFile(*m_item));
    EXPECT_EQ(m_gallery.GetImagePath(*m_item, CGallery::kThumbnail), FileOf(thumbnail));

    // Despite its name this is a reference to the same item: clearing it drops the bytes in
    // memory, so the load below has to fetch them from the files.
    CHistoryItemImage& copy = *m_item;
    copy.Bytes(true).clear();
    copy.Bytes(false).clear();
    EXPECT_TRUE(m_gallery.LoadImage(m_item, false));
    EXPECT_EQ(copy.Bytes(true), "thumbnail bytes");
    EXPECT_EQ(copy.Bytes(false), "picture bytes");
}

// Whatever stops the full picture from being written, the thumbnail written before it does not stay behind.
TEST_F(GalleryFilesTest, APictureWhoseSecondFileCannotBeWrittenLeavesNoThumbnail) {
    // A folder that is not empty stands under the picture's name, so no file can take that name,
    // while the thumbnail's name is free.
    std::filesystem::create_directories(FileOf(m_item->GetFileName(false)) / "in the way");
    EXPECT_FALSE(m_gallery.SaveImageFiles(*m_item));
    EXPECT_FALSE(std::filesystem::exists(FileOf(m_item->GetFileName(true))));
    EXPECT_FALSE(m_gallery.HasImageFile(*m_item));
}

TEST_F(GalleryFilesTest, AMissingFileIsReadFromItsFirstAlternativeNameThatExists) {
    // `written` lists the files to put in place and `read` the bytes expected. Each file holds its
    // position in the list, so "0" proves that the first one was read.
    const struct {
        const char* name;
        std::vector<std::string> written;
        std::string read;
    } cases[] = {
        {"own name first", {m_item->GetFileName(false), m_item->GetFileNameBySentTime(false, false)}, "0"},
        {"by the sent time", {m_item->GetFileNameBySentTime(false, false)}, "0"},
        {"raised by 999", {m_item->GetFileNameBySentTime(false, true)}, "0"},
        {"none", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Files left from the case before could be found instead of this case's own.
        for (const auto& name : FolderEntries(Folder())) {
            std::filesystem::remove(FileOf(name));
        }
        for (std::size_t i = 0; i < c.written.size(); ++i) {
            WritePrivateFile(FileOf(c.written[i]), std::to_string(i));
        }
        // With no file at all a path still comes back, the one of the item's own name.
        const std::string expected = c.written.empty() ? m_item->GetFileName(false) : c.written.front();
        EXPECT_EQ(m_gallery.GetImagePath(*m_item, CGallery::kPicture), FileOf(expected));
        m_item->Bytes(false).clear();
        EXPECT_EQ(m_gallery.LoadImageFile(*m_item, CGallery::kPicture), !c.written.empty());
        EXPECT_EQ(m_item->Bytes(false), c.read);
        EXPECT_EQ(m_gallery.HasImageFile(*m_item), !c.written.empty());
    }
}

TEST_F(GalleryFilesTest, AnEmptyOrMissingFileLoadsNothingAndThePictureDecidesTheResult) {
    const std::string thumbnail = m_item->GetFileName(true);
    const std::string picture = m_item->GetFileName(false);
    // A null pointer means the file is not written, an empty string that it is written with no
    // bytes. Asked for both files, the load succeeds when either gives bytes: in the fourth case
    // the empty picture gives nothing, but the thumbnail's "t" is enough. Asked for the thumbnail
    // alone, the picture's "p" does not count.
    const struct {
        const char* name;
        const char* thumbnailBytes;
        const char* pictureBytes;
        bool thumbnailOnly;
        bool loaded;
    } cases[] = {
        {"both", "t", "p", false, true},
        {"picture only", nullptr, "p", false, true},
        {"thumbnail only", "t", nullptr, false, true},
        {"empty picture, thumbnail", "t", "", false, true},
        {"empty thumbnail, asked alone", "", "p", true, false},
        {"neither", nullptr, nullptr, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(FileOf(thumbnail));
        std::filesystem::remove(FileOf(picture));
        if (c.thumbnailBytes) {
            WritePrivateFile(FileOf(thumbnail), c.thumbnailBytes);
        }
        if (c.pictureBytes) {
            WritePrivateFile(FileOf(picture), c.pictureBytes);
        }
        CHistoryItemImage& item = *m_item;
        // The item is shared by the cases, so bytes from the one before must not pass for loaded
        // ones.
        item.Bytes(true).clear();
        item.Bytes(false).clear();
        EXPECT_EQ(m_gallery.LoadImageFiles(item, c.thumbnailOnly), c.loaded);
        EXPECT_EQ(item.Bytes(true), c.thumbnailBytes ? c.thumbnailBytes : "");
        // The picture's bytes stay empty when only the thumbnail was asked for, even though its
        // file has some.
        EXPECT_EQ(item.Bytes(false), c.pictureBytes && !c.thumbnailOnly ? c.pictureBytes : "");
    }
}

// Without a settings folder there is no folder of the user's own to keep pictures in.
TEST_F(GalleryFilesTest, WithoutASettingsFolderNothingIsWrittenOrRead) {
    CGallery gallery(nullptr, L"", {});
    EXPECT_FALSE(gallery.SaveImageFiles(*m_item));
    // An empty settings path joined with the folder name would be a relative path, so a stray
    // folder would turn up in the working directory.
    EXPECT_FALSE(std::filesystem::exists("SharedImages"));
    EXPECT_TRUE(gallery.GetImagePath(*m_item, CGallery::kPicture).empty());
    EXPECT_FALSE(gallery.LoadImageFiles(*m_item, false));
}

}  // namespace
