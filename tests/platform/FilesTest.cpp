#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/Files.h"
#include "platform/Thread.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"

namespace {

TEST(WriteFileAtomically, ReplacesTheWholeContentWithAPrivateFile) {
    test::TempFolder folder;
    const auto path = folder / "settings.json";
    test::WriteFileBytes(path, std::string(1000, 'x'));
    ASSERT_TRUE(plat::WriteFileAtomically(path, "short"));
    EXPECT_EQ(test::ReadFileBytes(path), "short");
    EXPECT_EQ(test::FileMode(path), 0600u);
    EXPECT_EQ(test::FolderEntries(folder.Path()), std::vector<std::string>{"settings.json"});
}

TEST(WriteFileAtomically, AFailedWriteLeavesThePreviousFileWholeAndNoTemporaryFile) {
    test::TempFolder folder;
    const auto path = folder / "settings.json";
    test::WriteFileBytes(path, "previous content");
    plat::FileWriteFailure failure = plat::FileWriteFailure::None;
    {
        test::ScopedFileSizeLimit full(64);
        EXPECT_FALSE(plat::WriteFileAtomically(path, std::string(4096, 'n'), &failure));
    }
    EXPECT_EQ(failure, plat::FileWriteFailure::Write);
    EXPECT_EQ(plat::GetLastError(), static_cast<plat::DWORD>(EFBIG));
    EXPECT_EQ(test::ReadFileBytes(path), "previous content");
    EXPECT_EQ(test::FolderEntries(folder.Path()), std::vector<std::string>{"settings.json"});
}

TEST(WriteFileAtomically, AFileThatCannotBeCreatedOrPutInPlaceIsACreateFailure) {
    test::TempFolder folder;
    plat::FileWriteFailure failure = plat::FileWriteFailure::None;
    EXPECT_FALSE(plat::WriteFileAtomically(folder / "missing" / "file", "x", &failure));
    EXPECT_EQ(failure, plat::FileWriteFailure::Create);

    std::filesystem::create_directory(folder / "taken");
    test::WriteFileBytes(folder / "taken" / "inner", "kept");
    EXPECT_FALSE(plat::WriteFileAtomically(folder / "taken", "x", &failure));
    EXPECT_EQ(failure, plat::FileWriteFailure::Create);
    EXPECT_EQ(test::ReadFileBytes(folder / "taken" / "inner"), "kept");
    EXPECT_EQ(test::FolderEntries(folder.Path()), std::vector<std::string>{"taken"});
}

TEST(GetFileAttributes, TellsFoldersFilesReadOnlyAndNothing) {
    test::TempFolder folder;
    test::WriteFileBytes(folder / "file", "x");
    EXPECT_EQ(plat::GetFileAttributes(folder.Path()), plat::FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(plat::GetFileAttributes(folder / "file"), plat::FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(plat::GetFileAttributes(folder / "none"), plat::INVALID_FILE_ATTRIBUTES);
    std::filesystem::permissions(folder / "file", std::filesystem::perms::owner_read);
    EXPECT_EQ(plat::GetFileAttributes(folder / "file"), plat::FILE_ATTRIBUTE_READONLY);
}

}  // namespace
