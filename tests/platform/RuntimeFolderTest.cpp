/*
 * Checks which folders are accepted for runtime files such as the markers of named mutexes, and
 * where the runtime folder lies. A folder is refused if others may write to it, if it is a link or
 * if it belongs to another user. The first tests change one folder's mode or kind and open it
 * again. The fixture tests clear the root folder and point HOME at a temporary folder, so that the
 * environment decides. CreateMutex serves as a real user of the folder: its marker file shows
 * which folder was chosen.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/ipc/NamedMutex.h"
#include "platform/ipc/Paths.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"
#include "tests/support/FileBytes.h"
#include "tests/support/OtherUser.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace plat;

// Whether the open folder is the one at `path`.
bool IsFolderAt(const UniqueFd& folder, const fs::path& path) {
    // A descriptor carries no path, so device and inode are compared: both being equal means the
    // same folder. An invalid descriptor or a failed call gives false.
    struct stat open {};
    struct stat named {};
    return folder.IsValid() && ::fstat(folder.Get(), &open) == 0 && ::stat(path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

TEST(RuntimeFolder, IsRefusedWhenItIsOpenToOthersOrALink) {
    test::IsolatedRoot root;
    ASSERT_TRUE(IsFolderAt(OpenRuntimeFolder(), root / "runtime"));
    EXPECT_EQ(test::FileMode(root / "runtime"), 0700u);
    // Only the write bit for others is added, so the refusals that follow come from that bit
    // alone.
    fs::permissions(root / "runtime", fs::perms::others_write, fs::perm_options::add);
    EXPECT_FALSE(OpenRuntimeFolder().IsValid());
    EXPECT_EQ(CreateMutex(L"talvik_Marker"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // The refusal is not remembered: once the bit is gone the same folder opens again.
    fs::permissions(root / "runtime", fs::perms::others_write, fs::perm_options::remove);
    EXPECT_TRUE(IsFolderAt(OpenRuntimeFolder(), root / "runtime"));

    // The folder keeps its private mode when it moves, so the link now standing in its place is
    // the only reason left to refuse it.
    fs::rename(root / "runtime", root / "elsewhere");
    fs::create_directory_symlink(root / "elsewhere", root / "runtime");
    EXPECT_FALSE(OpenRuntimeFolder().IsValid());
    EXPECT_EQ(CreateMutex(L"talvik_Marker"), nullptr);
    // Nothing was made through the link before the refusal.
    EXPECT_TRUE(test::FolderEntries(root / "elsewhere").empty());
}

// Others may read and enter the folder, but a write bit for the group or for others is enough to
// refuse it. This is looser than the rule for XDG_RUNTIME_DIR below, where a folder that others
// can read is passed over.
TEST(UsersOwnFolder, IsOpenedWhileNobodyElseMayWriteToIt) {
    test::TempFolder folder;
    const struct {
        fs::perms mode;
        bool opened;
    } cases[] = {
        {fs::perms::owner_all, true},
        {fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
             fs::perms::others_exec,
         true},
        {fs::perms::owner_all | fs::perms::group_write, false},
        {fs::perms::owner_all | fs::perms::others_write, false},
    };
    for (const auto& c : cases) {
        fs::permissions(folder.Path(), c.mode);
        EXPECT_EQ(IsFolderAt(OpenUsersOwnFolder(folder.Path()), folder.Path()), c.opened) << static_cast<int>(c.mode);
    }
    // The last case left the folder writable by others. With the mode private again, the refusals
    // below are about the path itself: one is a file, the other does not exist.
    fs::permissions(folder.Path(), fs::perms::owner_all);
    test::WriteFileBytes(folder / "file", "x");
    EXPECT_FALSE(OpenUsersOwnFolder(folder / "file").IsValid());
    EXPECT_FALSE(OpenUsersOwnFolder(folder / "missing").IsValid());
}

// Without a root folder, in a home of its own and with XDG_RUNTIME_DIR as a case sets it.
class UsersRuntimeFolderTest : public testing::Test {
protected:
    // An empty root hands the choice of folders to the environment variables.
    UsersRuntimeFolderTest() { SetRootFolder({}); }

    const fs::path& Home() const { return m_home.Path(); }
    fs::path StateRuntime() const { return Home() / ".local/state/talvik/runtime"; }

private:
    // Declared before the variable that takes its path, so it is made first and removed last.
    test::TempFolder m_home;
    test::ScopedEnvironment m_homeVariable{"HOME", m_home.Path().c_str()};
    // Unset, so the state folder falls back to .local/state below HOME, which StateRuntime()
    // relies on.
    test::ScopedEnvironment m_state{"XDG_STATE_HOME", nullptr};
};

TEST_F(UsersRuntimeFolderTest, XdgRuntimeDirIsTakenOnlyWhenItIsThisUsersPrivateFolder) {
    fs::create_directory(Home() / "own");
    fs::permissions(Home() / "own", fs::perms::owner_all);
    fs::create_directory(Home() / "open");
    fs::permissions(Home() / "open", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
    fs::create_directory_symlink(Home() / "own", Home() / "link");
    struct Case {
        const char* variable;
        fs::path runtime;
    };
    const std::string own = (Home() / "own").string();
    const std::string open = (Home() / "open").string();
    const std::string link = (Home() / "link").string();
    // The first five values fall back to the state folder: unset, empty, a relative path, a folder
    // others can read, and a link to a private folder. Only the absolute path of the private
    // folder itself is taken, and then the runtime folder is "talvik" inside it.
    const Case cases[] = {
        {nullptr, StateRuntime()},      {"", StateRuntime()},           {"own", StateRuntime()},
        {open.c_str(), StateRuntime()}, {link.c_str(), StateRuntime()}, {own.c_str(), Home() / "own" / "talvik"},
    };
    for (const Case& c : cases) {
        test::ScopedEnvironment variable("XDG_RUNTIME_DIR", c.variable);
        EXPECT_TRUE(IsFolderAt(OpenRuntimeFolder(), c.runtime)) << (c.variable ? c.variable : "(unset)");
        // The runtime folder is private wherever it ends up.
        EXPECT_EQ(test::FileMode(c.runtime), 0700u);
    }
    EXPECT_TRUE(test::FolderEntries(Home() / "open").empty());
}

TEST_F(UsersRuntimeFolderTest, AnotherUsersXdgRuntimeDirIsNeverUsed) {
    if (!test::CanActAsOtherUser()) {
        GTEST_SKIP() << "needs root to make a folder of another user";
    }
    // As after su or sudo -E: the variable still names the folder of the user who started the session, who may
    // replace anything in it.
    const fs::path theirs = Home() / "theirs";
    fs::create_directory(theirs);
    fs::permissions(theirs, fs::perms::owner_all);
    // The mode is already 0700, so the owner is the only thing wrong with this folder.
    ASSERT_EQ(::chown(theirs.c_str(), test::kOtherUser, test::kOtherUser), 0);
    test::ScopedEnvironment variable("XDG_RUNTIME_DIR", theirs.c_str());

    HANDLE marker = CreateMutex(L"talvik_Marker");
    ASSERT_NE(marker, nullptr);
    CloseHandle(marker);
    EXPECT_TRUE(test::FolderEntries(theirs).empty());
    // The mutex still works: its marker lands in the fallback folder.
    EXPECT_TRUE(fs::exists(StateRuntime() / "mutex-talvik_Marker"));
}

TEST_F(UsersRuntimeFolderTest, TheFolderBelongsToTheEffectiveUser) {
    if (!test::CanActAsOtherUser()) {
        GTEST_SKIP() << "needs root to take another effective user";
    }
    // The other user needs to own the home folder to be able to make .local/state in it.
    ASSERT_EQ(::chown(Home().c_str(), test::kOtherUser, test::kOtherUser), 0);
    // The real user stays root, as in a program that set its effective user alone.
    EXPECT_EQ(test::RunAsUser(
                  test::kOtherUser, [] { return CreateMutex(L"talvik_Marker") ? 0 : 1; }, true),
              0);
    struct stat info {};
    ASSERT_EQ(::stat(StateRuntime().c_str(), &info), 0);
    // Had the real user been taken, the folder would belong to root.
    EXPECT_EQ(info.st_uid, test::kOtherUser);
}

}  // namespace
