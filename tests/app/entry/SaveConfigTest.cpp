/*
 * Saves a downloaded server configuration with SaveConfig and checks where it lands. The program
 * folder is tried first; if this user may not write there, the file goes to the user's folder,
 * unless the installation is portable. SaveAndLoad performs one save and packs what it saw into
 * Outcome bits, and SaveWithoutWriteRights wraps it in a setting where the program folder is
 * closed to the writer. The remaining tests look at what happens to a file already in place: left
 * untouched when identical, replaced when different, kept when replacing fails.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/entry/ConfigDownload.h"
#include "foundation/PathText.h"
#include "foundation/SystemInfo.h"
#include "net/CServers.h"
#include "net/UserServerConfig.h"
#include "platform/kernel/Thread.h"
#include "tests/support/FileBytes.h"
#include "tests/support/OtherUser.h"
#include "tests/support/TempFolder.h"

namespace {

// Differs from kOld in both values, so the content of a file tells which of the two it holds.
constexpr const char* kSaveConfigConfig = R"({"network":"acme","login":"login.acme.test:5222"})";
constexpr const char* kOld = R"({"network":"old","login":"login.old.test:5222"})";

// What one save did, as the process that saved saw it.
enum Outcome { kSaved = 1, kReadByNextStart = 2, kAccessDenied = 4 };

class SaveConfigTest : public ::testing::Test {
protected:
    std::filesystem::path Program() const { return m_program / "servers.config"; }
    // The user's configuration folder below the root folder, and the program's folder in it.
    std::filesystem::path UserConfigParent() const { return m_root / "config"; }
    std::filesystem::path UserFolder() const { return UserConfigParent() / GetAppShortName(); }

    int SaveAndLoad(bool portable) const {
        const bool saved = SaveConfig(kSaveConfigConfig, {foundation::PathToText(m_program.Path()) + L"/", portable});
        // The error has to be taken before CServers is built, since loading may set another one.
        const bool denied = !saved && plat::GetLastError() == EACCES;
        // Loads as the next start would. A file in the user's folder is found this way, one in
        // m_program is not, hence the plain kSaved for a writable program folder.
        const bool read = CServers(nullptr, std::string()).HasLoadServer();
        return (saved ? kSaved : 0) | (read ? kReadByNextStart : 0) | (denied ? kAccessDenied : 0);
    }

    // The save as done by a user who may not write to the program folder: root writes anywhere, so as root the
    // save runs as another user in a child process, with the user's configuration folder made that user's.
    int SaveWithoutWriteRights(bool portable) {
        if (!test::CanActAsOtherUser()) {
            std::filesystem::permissions(m_program.Path(),
                                         std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
            // Without write permission on the folder no file can be created in it or renamed into
            // it. The permission is given back afterwards, as the next round writes there again
            // and the folder has to be removable at the end.
            const int outcome = SaveAndLoad(portable);
            std::filesystem::permissions(m_program.Path(), std::filesystem::perms::owner_all);
            return outcome;
        }
        constexpr auto kReadable = std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                   std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                   std::filesystem::perms::others_exec;
        // The other user has to pass through both folders to reach what lies in them, so they get
        // 0755: readable for everybody, writable for the owner.
        std::filesystem::permissions(m_root.Path(), kReadable);
        std::filesystem::permissions(m_program.Path(), kReadable);
        // Takes the three execute bits from 0755, which gives the file 0644. The other user can
        // read the old configuration but not change it.
        std::filesystem::permissions(Program(), kReadable & ~std::filesystem::perms::owner_exec &
                                                    ~std::filesystem::perms::group_exec &
                                                    ~std::filesystem::perms::others_exec);
        // Made and handed over before the child runs, because the other user may not create
        // anything directly below the root folder.
        std::filesystem::create_directories(UserConfigParent());
        EXPECT_EQ(::chown(UserConfigParent().c_str(), test::kOtherUser, test::kOtherUser), 0);
        return test::RunAsUser(test::kOtherUser, [&] { return SaveAndLoad(portable); });
    }

    static mode_t ModeOf(const std::filesystem::path& path) {
        struct stat status {};
        // The mask keeps the permission bits together with setuid, setgid and sticky. A path that
        // cannot be read gives 0, which matches none of the expected modes.
        return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
    }

    test::IsolatedRoot m_root;
    test::TempFolder m_program;
};

TEST_F(SaveConfigTest, EachFolderTakesTheFileAsTheUserMayWriteThere) {
    // The outcome is the sum of the bits: saved and read by the next start is 1 + 2 = 3, a refused
    // portable save is 4. In both cases without write rights the program's file keeps kOld.
    const struct {
        const char* name;
        bool writable;
        bool portable;
        int outcome;
        std::string program;
        std::optional<std::string> user;
    } cases[] = {
        {"a writable program folder", true, false, kSaved, kSaveConfigConfig, std::nullopt},
        {"a program folder this user may not write", false, false, kSaved | kReadByNextStart, kOld, kSaveConfigConfig},
        {"portable: the program folder alone", false, true, kAccessDenied, kOld, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteFileBytes(Program(), c.writable ? "" : kOld);
        // A file left by the round before would otherwise pass for one saved in this round.
        std::filesystem::remove_all(UserConfigParent());
        EXPECT_EQ(c.writable ? SaveAndLoad(c.portable) : SaveWithoutWriteRights(c.portable), c.outcome);
        EXPECT_EQ(test::ReadFileBytes(Program()), c.program);
        const std::filesystem::path user = UserFolder() / net::kServerConfigFileName;
        // An assertion, because the checks below read the file and its mode. The file is private
        // to the user at 0600 and its folder at 0700.
        ASSERT_EQ(std::filesystem::exists(user), c.user.has_value());
        if (c.user) {
            EXPECT_EQ(test::ReadFileBytes(user), *c.user);
            EXPECT_EQ(ModeOf(user), 0600u);
            EXPECT_EQ(ModeOf(UserFolder()), 0700u);
        }
    }
}

TEST_F(SaveConfigTest, AnIdenticalFileIsLeftAloneAndOneDifferingInCaseIsReplaced) {
    const ConfigPlaces places{foundation::PathToText(m_program.Path()) + L"/", false};
    test::WriteFileBytes(Program(), kSaveConfigConfig);
    struct stat before {};
    ASSERT_EQ(::stat(Program().c_str(), &before), 0);
    ASSERT_TRUE(SaveConfig(kSaveConfigConfig, places));
    struct stat after {};
    ASSERT_EQ(::stat(Program().c_str(), &after), 0);
    // A replaced file normally has another inode and one rewritten in place a new modification
    // time, so the three checks together show that neither happened.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    // A login key or any value whose case matters differs: the download replaces the file.
    const std::string upper = R"({"network":"ACME","login":"login.acme.test:5222"})";
    test::WriteFileBytes(Program(), upper);
    ASSERT_TRUE(SaveConfig(kSaveConfigConfig, places));
    EXPECT_EQ(test::ReadFileBytes(Program()), kSaveConfigConfig);
}

TEST_F(SaveConfigTest, AFileThatCannotBePutInPlaceLeavesWhatWasThereAndNoTemporaryFile) {
    // A folder of that name where the file would go: nothing can replace it.
    std::filesystem::create_directories(m_program / "servers.config" / "inside");
    const ConfigPlaces places{foundation::PathToText(m_program.Path()) + L"/", false};
    EXPECT_FALSE(SaveConfig(kSaveConfigConfig, places));
    EXPECT_NE(plat::GetLastError(), 0u);
    EXPECT_TRUE(std::filesystem::is_directory(m_program / "servers.config" / "inside"));
    // The one entry is the servers.config folder itself; a temporary file left behind would make
    // it two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_program.Path()), {}), 1);
    EXPECT_FALSE(std::filesystem::exists(UserFolder())) << "only a refusal of this user moves the file elsewhere";
}

}  // namespace
