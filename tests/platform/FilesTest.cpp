/*
 * Exercises the file functions of the platform layer against a real file system: opening private
 * files, replacing a file atomically, reading attributes, and working on names relative to an open
 * folder descriptor. Each test builds its files in a fresh TempFolder, makes the call and then
 * looks at the result by other means, namely the bytes, the mode bits and the list of folder
 * entries. That list is what shows a temporary file left behind. Failures are provoked for real,
 * with links, foreign owners, extra permission bits and a file size limit.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/kernel/Thread.h"
#include "platform/kernel/UniqueFd.h"
#include "platform/system/Files.h"
#include "tests/support/FileBytes.h"
#include "tests/support/OtherUser.h"
#include "tests/support/TempFolder.h"

namespace {

// Whether OpenPrivateFile opens `path` with `mode`; the file is closed again.
bool OpensPrivately(const std::filesystem::path& path, const char* mode) {
    // Opening has the effects of the mode even though the file is closed at once: "wb" empties an
    // existing file and "ab" creates a missing one. The tests rely on this to see whether a
    // refused open touched the file.
    std::FILE* file = plat::OpenPrivateFile(path, mode);
    if (file) {
        std::fclose(file);
    }
    return file != nullptr;
}

TEST(OpenPrivateFile, CreatesPrivateFilesAndOpensThoseOfThisUserAlone) {
    test::TempFolder folder;
    EXPECT_TRUE(OpensPrivately(folder / "new", "ab"));
    EXPECT_EQ(test::FileMode(folder / "new"), 0600u);
    test::WriteFileBytes(folder / "own", "old content");
    // A file written the ordinary way may get group or other bits from the umask, and
    // OpenPrivateFile refuses such a file, so the mode is brought to 0600 first.
    std::filesystem::permissions(folder / "own",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_TRUE(OpensPrivately(folder / "own", "wb"));
    EXPECT_EQ(test::ReadFileBytes(folder / "own"), "");
}

// Relative to an open folder, whatever its path has become since it was opened.
TEST(OpenPrivateFile, OpensAFileOfAnOpenFolderByItsNameAlone) {
    test::TempFolder root;
    std::filesystem::create_directory(root / "before");
    // The descriptor stays bound to the folder itself and not to its path, so after the rename
    // below the file must appear under "after". O_DIRECTORY makes the open fail on anything but a
    // folder.
    const plat::UniqueFd folder(::open((root / "before").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(folder.IsValid());
    std::filesystem::rename(root / "before", root / "after");
    std::FILE* file = plat::OpenPrivateFileAt(folder.Get(), "payload", "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_EQ(test::FileMode(root / "after" / "payload"), 0600u);

    // The link leads to a private file of this very user, so being a link is the one reason left
    // to refuse it.
    std::filesystem::create_symlink(root / "after" / "payload", root / "after" / "link");
    // Cleared first, so that an ELOOP left by an earlier call cannot satisfy the check.
    errno = 0;
    EXPECT_EQ(plat::OpenPrivateFileAt(folder.Get(), "link", "rb"), nullptr);
    EXPECT_EQ(errno, ELOOP);
}

TEST(OpenPrivateFile, RefusesALinkAndAFileOthersMayUseWithoutChangingIt) {
    test::TempFolder folder;
    const auto target = folder / "target";
    test::WriteFileBytes(target, "kept");
    std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::filesystem::create_symlink(target, folder / "link");
    // The target is private here, so the refusal is owed to the link. "wb" matters most among the
    // modes: if the file were truncated before the check, "kept" would be gone at the end.
    for (const char* mode : {"rb", "wb", "ab", "r+b"}) {
        errno = 0;
        EXPECT_FALSE(OpensPrivately(folder / "link", mode)) << mode;
        EXPECT_EQ(errno, ELOOP) << mode;
    }
    // One bit at a time is added to 0600 and taken away again, for example 0640 and then 0604, so
    // each bit has to be enough for a refusal by itself.
    for (const auto permission : {std::filesystem::perms::group_read, std::filesystem::perms::others_read,
                                  std::filesystem::perms::others_write, std::filesystem::perms::group_exec}) {
        std::filesystem::permissions(target, permission, std::filesystem::perm_options::add);
        for (const char* mode : {"rb", "wb", "ab", "r+b"}) {
            errno = 0;
            EXPECT_FALSE(OpensPrivately(target, mode)) << mode;
            EXPECT_EQ(errno, EACCES) << mode;
        }
        std::filesystem::permissions(target, permission, std::filesystem::perm_options::remove);
    }
    EXPECT_EQ(test::ReadFileBytes(target), "kept");
    EXPECT_EQ(test::FileMode(target), 0600u);
}

TEST(OpenPrivateFile, RefusesAFileOfAnotherUserWithoutChangingIt) {
    // Giving a file away with chown takes privileges, so an ordinary user skips this test.
    if (!test::CanActAsOtherUser()) {
        GTEST_SKIP() << "needs root to give a file to another user";
    }
    test::TempFolder folder;
    const auto planted = folder / "planted";
    test::WriteFileBytes(planted, "theirs");
    std::filesystem::permissions(planted, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The mode is already 0600, which leaves the owner as the only ground for refusal; root's own
    // rights would let a plain open succeed. The assertion stops the test if the owner did not
    // change, since the opens below would then be allowed and "wb" would empty the file.
    ASSERT_EQ(::chown(planted.c_str(), test::kOtherUser, test::kOtherUser), 0);
    for (const char* mode : {"rb", "wb", "ab", "r+b"}) {
        EXPECT_FALSE(OpensPrivately(planted, mode)) << mode;
    }
    EXPECT_EQ(test::ReadFileBytes(planted), "theirs");
}

TEST(WriteFileAtomically, ReplacesTheWholeContentWithAPrivateFile) {
    test::TempFolder folder;
    const auto path = folder / "settings.json";
    // The old content is longer than the new one: writing "short" over it without truncation would
    // leave 995 of the x behind.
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
        // With 64 bytes allowed, the 4096 bytes cannot be written out, although the file can still
        // be created. The limit ends with the block, before the checks below do their own file
        // work.
        test::ScopedFileSizeLimit full(64);
        EXPECT_FALSE(plat::WriteFileAtomically(path, std::string(4096, 'n'), &failure));
    }
    EXPECT_EQ(failure, plat::FileWriteFailure::Write);
    // The last error carries the errno value of the failed write; cleaning up the temporary file
    // must not overwrite it.
    EXPECT_EQ(plat::GetLastError(), static_cast<plat::DWORD>(EFBIG));
    EXPECT_EQ(test::ReadFileBytes(path), "previous content");
    EXPECT_EQ(test::FolderEntries(folder.Path()), std::vector<std::string>{"settings.json"});
}

TEST(WriteFileAtomically, AFileThatCannotBeCreatedOrPutInPlaceIsACreateFailure) {
    test::TempFolder folder;
    plat::FileWriteFailure failure = plat::FileWriteFailure::None;
    // The parent folder does not exist, so there is no place for even a temporary file.
    EXPECT_FALSE(plat::WriteFileAtomically(folder / "missing" / "file", "x", &failure));
    EXPECT_EQ(failure, plat::FileWriteFailure::Create);

    // A file cannot be renamed over a folder, so this call fails at the last step, when the new
    // content is already written. The entry list below shows that the temporary file is removed
    // then as well.
    std::filesystem::create_directory(folder / "taken");
    test::WriteFileBytes(folder / "taken" / "inner", "kept");
    EXPECT_FALSE(plat::WriteFileAtomically(folder / "taken", "x", &failure));
    EXPECT_EQ(failure, plat::FileWriteFailure::Create);
    EXPECT_EQ(test::ReadFileBytes(folder / "taken" / "inner"), "kept");
    EXPECT_EQ(test::FolderEntries(folder.Path()), std::vector<std::string>{"taken"});
}

TEST(WriteFileAtomicallyAt, ReplacesTheFileInTheFolderWhileAReaderKeepsTheOldContentWhole) {
    test::TempFolder folder;
    const plat::UniqueFd descriptor(::open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(plat::WriteFileAtomicallyAt(descriptor.Get(), "picture", std::string(1000, 'o')));
    EXPECT_EQ(test::FileMode(folder / "picture"), 0600u);
    // Opened before the second write, this descriptor holds on to the first file even after its
    // name belongs to the new one.
    const plat::UniqueFd reader(::open((folder / "picture").c_str(), O_RDONLY | O_CLOEXEC));

    ASSERT_TRUE(plat::WriteFileAtomicallyAt(descriptor.Get(), "picture", "new"));

    EXPECT_EQ(test::ReadFileBytes(folder / "picture"), "new");
    // The reader's file was replaced, never truncated under it.
    std::string old(2000, '\0');
    // The buffer has room for 2000 bytes, so a result of exactly 1000 shows that the old file was
    // neither cut nor extended.
    EXPECT_EQ(::pread(reader.Get(), old.data(), old.size(), 0), 1000);
    EXPECT_EQ(old.substr(0, 1000), std::string(1000, 'o'));
    EXPECT_EQ(test::FolderEntries(folder.Path()), std::vector<std::string>{"picture"});
}

TEST(WriteFileAtomicallyAt, AFailedWriteLeavesThePreviousFileWholeAndNoTemporaryFile) {
    test::TempFolder folder;
    const plat::UniqueFd descriptor(::open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    test::WriteFileBytes(folder / "picture", "previous content");
    {
        test::ScopedFileSizeLimit full(64);
        EXPECT_FALSE(plat::WriteFileAtomicallyAt(descriptor.Get(), "picture", std::string(4096, 'n')));
    }
    EXPECT_EQ(test::ReadFileBytes(folder / "picture"), "previous content");
    EXPECT_EQ(test::FolderEntries(folder.Path()), std::vector<std::string>{"picture"});
}

TEST(GetFileAttributes, TellsFoldersFilesReadOnlyAndNothing) {
    test::TempFolder folder;
    test::WriteFileBytes(folder / "file", "x");
    // Attributes are compared as whole values, not as single bits: a read-only file reports
    // READONLY in place of NORMAL, not both together.
    EXPECT_EQ(plat::GetFileAttributes(folder.Path()), plat::FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(plat::GetFileAttributes(folder / "file"), plat::FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(plat::GetFileAttributes(folder / "none"), plat::INVALID_FILE_ATTRIBUTES);
    std::filesystem::permissions(folder / "file", std::filesystem::perms::owner_read);
    EXPECT_EQ(plat::GetFileAttributes(folder / "file"), plat::FILE_ATTRIBUTE_READONLY);
}

// Files of an open folder, for the history's files: made new under a unique name, reached by path through the
// descriptor, told apart, removed and replaced, with their times.
class FolderFilesTest : public ::testing::Test {
protected:
    FolderFilesTest() : m_descriptor(::open(m_folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

    // The folder has to stay declared before the descriptor, because members are initialised in
    // this order and the constructor opens the folder's path. In reverse, the descriptor is closed
    // before the folder object goes.
    test::TempFolder m_folder;
    plat::UniqueFd m_descriptor;
};

TEST_F(FolderFilesTest, UniqueFilesArePrivateNewAndNamedByTheirPrefix) {
    std::string first;
    std::string second;
    // The call returns an open descriptor and hands the chosen name back through its last
    // argument. Using the same prefix twice makes the names prove that they are unique.
    const plat::UniqueFd one(plat::CreateUniqueFileAt(m_descriptor.Get(), "tdb", first));
    const plat::UniqueFd two(plat::CreateUniqueFileAt(m_descriptor.Get(), "tdb", second));
    ASSERT_TRUE(one.IsValid());
    ASSERT_TRUE(two.IsValid());
    EXPECT_NE(first, second);
    EXPECT_EQ(first.rfind("tdb", 0), 0u);
    EXPECT_EQ(test::FileMode(m_folder / first), 0600u);
    EXPECT_EQ(test::ReadFileBytes(m_folder / second), "");
}

TEST_F(FolderFilesTest, APathInTheFolderFollowsTheFolderWhereverItMoved) {
    const std::string path = plat::PathInFolder(m_descriptor.Get(), "name");
    // The path goes through this process's own descriptor table, so it works only in this process
    // and while the descriptor is open.
    EXPECT_EQ(path, "/proc/self/fd/" + std::to_string(m_descriptor.Get()) + "/name");
    const std::filesystem::path moved = m_folder.Path().string() + "-moved";
    std::filesystem::rename(m_folder.Path(), moved);
    // A new folder takes the old path, so that a write that still followed the old path would
    // succeed there and be noticed as an entry.
    std::filesystem::create_directory(m_folder.Path());
    test::WriteFileBytes(path, "through the descriptor");
    EXPECT_EQ(test::ReadFileBytes(moved / "name"), "through the descriptor");
    EXPECT_TRUE(test::FolderEntries(m_folder.Path()).empty());
    // m_folder still holds the old path, where the second folder lies now, so the moved one has to
    // be removed by hand.
    std::filesystem::remove_all(moved);
}

TEST_F(FolderFilesTest, EntriesAreToldApartAndFoldersMadePrivate) {
    test::WriteFileBytes(m_folder / "file", "x");
    std::filesystem::create_symlink(m_folder / "file", m_folder / "link");
    EXPECT_EQ(plat::CreatePrivateFolderAt(m_descriptor.Get(), "folder"), 0);
    // The result is an errno value, with 0 for success; an existing folder is reported and not
    // taken as made.
    EXPECT_EQ(plat::CreatePrivateFolderAt(m_descriptor.Get(), "folder"), EEXIST);
    EXPECT_EQ(test::FileMode(m_folder / "folder"), 0700u);
    // The link counts as Other although it leads to a regular file, so entries are judged without
    // following links.
    const std::pair<const char*, plat::FolderEntry> cases[] = {{"file", plat::FolderEntry::File},
                                                               {"link", plat::FolderEntry::Other},
                                                               {"folder", plat::FolderEntry::Folder},
                                                               {"none", plat::FolderEntry::None}};
    for (const auto& [name, entry] : cases) {
        EXPECT_EQ(plat::GetFolderEntryAt(m_descriptor.Get(), name), entry) << name;
    }
}

TEST_F(FolderFilesTest, RemovingAndReplacingWorkByName) {
    test::WriteFileBytes(m_folder / "old", "old");
    test::WriteFileBytes(m_folder / "new", "new");
    // The source comes first and the target second: "new" takes the name "old" and its own name
    // disappears, which is why the same call fails when repeated below.
    EXPECT_TRUE(plat::ReplaceFileAt(m_descriptor.Get(), "new", "old"));
    EXPECT_EQ(test::FolderEntries(m_folder.Path()), std::vector<std::string>{"old"});
    EXPECT_EQ(test::ReadFileBytes(m_folder / "old"), "new");
    EXPECT_FALSE(plat::ReplaceFileAt(m_descriptor.Get(), "new", "old"));
    EXPECT_TRUE(plat::RemoveFileAt(m_descriptor.Get(), "old"));
    // Removing a name that is already gone counts as success, since the wanted state is reached; a
    // folder is not removed and gives false.
    EXPECT_TRUE(plat::RemoveFileAt(m_descriptor.Get(), "old"));
    std::filesystem::create_directory(m_folder / "folder");
    EXPECT_FALSE(plat::RemoveFileAt(m_descriptor.Get(), "folder"));
}

TEST_F(FolderFilesTest, AFileTimeIsItsLastWriteOrLaterCreation) {
    test::WriteFileBytes(m_folder / "file", "x");
    // Taken from the file clock because last_write_time expects its epoch, whereas the result is
    // compared with system_clock, in seconds since 1970.
    const auto written = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
    std::filesystem::last_write_time(m_folder / "file", written);
    std::int64_t seconds = 0;
    ASSERT_TRUE(plat::GetFileTimeAt(m_descriptor.Get(), "file", &seconds));
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // The creation, where the file system keeps it, is now; else the last write counts, two days ago.
    EXPECT_TRUE(std::abs(seconds - now) < 60 || std::abs(seconds - (now - 48 * 3600)) < 60) << seconds;
    EXPECT_FALSE(plat::GetFileTimeAt(m_descriptor.Get(), "none", &seconds));
    std::filesystem::create_directory(m_folder / "folder");
    EXPECT_FALSE(plat::GetFileTimeAt(m_descriptor.Get(), "folder", &seconds));
}

}  // namespace
