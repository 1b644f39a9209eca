/*
 * Checks how GetSettingsFolder picks, makes and guards the folder for the settings. The temp
 * folder option is tried first, then a folder named after the network under the user's
 * configuration; the program folder serves in portable mode or when the user's own folder is
 * refused. A folder that another user owns, or that group or others may write to, is turned down
 * and logged. For the user's place the call can also start a migration, which moves an older
 * folder's files when a load-server list is there. The option and the migrated flag live outside
 * the fixture, so tests set them before the call.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include "foundation/FolderTree.h"
#include "foundation/PathText.h"
#include "foundation/PortableMode.h"
#include "foundation/ProcessFlags.h"
#include "foundation/ProgramPaths.h"
#include "foundation/SettingsFolder.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/ipc/Paths.h"
#include "tests/foundation/SettingsFixture.h"
#include "tests/support/OtherUser.h"
#include "tests/support/ScopedEnvironment.h"

namespace {

using SettingsFolderTest = SettingsFixture;

TEST_F(SettingsFolderTest, TheFolderIsNamedAfterTheNetworkInTheUsersSettings) {
    // The flag outlasts a single test, so it is cleared first to show below that this call set it.
    foundation::SetSettingsMigrated(false);
    const std::wstring folder = GetSettingsFolder(&m_logger, L"OrvanTeam");
    EXPECT_EQ(folder, foundation::PathToText(SettingsFolder()) + L"/");
    EXPECT_EQ(test::FileMode(SettingsFolder()), 0700u);
    EXPECT_EQ(m_sink->Count(L"App settings path set to " + folder), 1u);
    // A folder without a load-server list asks for a migration every time, even with nothing to move.
    EXPECT_EQ(m_sink->Count(L"Unable to load the settings: "), 1u);
    EXPECT_TRUE(foundation::IsSettingsMigrated());
    // The second call raises the number of migrations to 2, although the line about the missing
    // ls2.config stands in the log once after both calls.
    GetSettingsFolder(&m_logger, L"OrvanTeam");
    EXPECT_EQ(m_sink->Count(L"Doesn't exist " + folder + L"ls2.config; will do the migrate"), 1u);
    EXPECT_EQ(m_sink->Count(L"MigrateConfigFolder: src dir "), 2u);
}

TEST_F(SettingsFolderTest, TheNetworkNameCannotLeadOutOfTheUsersSettings) {
    struct Case {
        const wchar_t* name;
        const char* folder;
    };
    // Separators and the characters : and ? are dropped, so ../evil becomes the single name
    // ..evil. A name that is empty, that has nothing left, as with /, or that is just .. gets the
    // fallback talvik.
    const Case cases[] = {
        {L"../evil", "..evil"}, {L"a/b\\c", "abc"}, {L"..", "talvik"},
        {L"/", "talvik"},       {L"", "talvik"},    {L"Orvan: Team?", "Orvan Team"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetSettingsFolder(nullptr, c.name), foundation::PathToText(m_root / "config" / c.folder) + L"/")
            << c.name;
        EXPECT_EQ(test::FileMode(m_root / "config" / c.folder), 0700u) << c.name;
    }
    // Six names give four folders because three of them share talvik. The full listing also shows
    // that nothing else was made there.
    EXPECT_EQ(test::FolderEntries(m_root / "config"),
              (std::vector<std::string>{"..evil", "Orvan Team", "abc", "talvik"}));
}

TEST_F(SettingsFolderTest, TheTempdirOptionComesFirstAndIsMadeWhenMissing) {
    foundation::SetSettingsMigrated(false);
    foundation::SetTempFolderOption(foundation::PathToText(m_root / "tmp" / "deep"));
    const std::wstring folder = GetSettingsFolder(&m_logger, L"OrvanTeam");
    EXPECT_EQ(folder, foundation::PathToText(m_root / "tmp" / "deep") + L"/");
    EXPECT_TRUE(std::filesystem::is_directory(m_root / "tmp" / "deep"));
    EXPECT_EQ(m_sink->Count(L"App settings path override " + folder), 1u);
    EXPECT_FALSE(foundation::IsSettingsMigrated()) << "no migration for the tempdir folder";

    // An option that names a plain file cannot become a folder, so the choice falls back to the
    // user's own place.
    test::WriteFileBytes(m_root / "a-file", "x");
    foundation::SetTempFolderOption(foundation::PathToText(m_root / "a-file"));
    EXPECT_EQ(GetSettingsFolder(&m_logger, L"OrvanTeam"), foundation::PathToText(SettingsFolder()) + L"/");
    EXPECT_EQ(m_sink->Count(L"App settings path cannot be set to "), 1u);
}

TEST_F(SettingsFolderTest, ATempdirFolderOthersMayWriteToIsRefused) {
    const auto shared = m_root / "shared";
    std::filesystem::create_directory(shared);
    // Each bit is tried alone, as mode 0720 and then 0702, so a check that missed one of them
    // would fail its own round.
    for (const auto permission : {std::filesystem::perms::group_write, std::filesystem::perms::others_write}) {
        std::filesystem::permissions(shared, std::filesystem::perms::owner_all | permission);
        foundation::SetTempFolderOption(foundation::PathToText(shared));
        EXPECT_EQ(GetSettingsFolder(&m_logger, L"OrvanTeam"), foundation::PathToText(SettingsFolder()) + L"/");
    }
    EXPECT_EQ(m_sink->Count(L"App settings path " + foundation::PathToText(shared) +
                            L"/ belongs to another user or others may write to it; refused"),
              2u);
    EXPECT_EQ(m_sink->Count(L"App settings path cannot be set to " + foundation::PathToText(shared)), 2u);

    std::filesystem::permissions(shared, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                             std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                             std::filesystem::perms::others_exec);
    EXPECT_EQ(GetSettingsFolder(&m_logger, L"OrvanTeam"), foundation::PathToText(shared) + L"/")
        << "others may only read it";
}

TEST_F(SettingsFolderTest, AFolderOfAnotherUserIsNeverTheSettingsFolder) {
    if (!test::CanActAsOtherUser()) {
        GTEST_SKIP() << "needs root to make a folder of another user";
    }
    const auto theirs = m_root / "theirs";
    std::filesystem::create_directory(theirs);
    test::WriteFileBytes(theirs / "talvik.config", R"({"ProxyServer":"attacker.example:3128"})");
    ASSERT_EQ(::chown(theirs.c_str(), test::kOtherUser, test::kOtherUser), 0);
    foundation::SetTempFolderOption(foundation::PathToText(theirs));
    EXPECT_EQ(GetSettingsFolder(&m_logger, L"OrvanTeam"), foundation::PathToText(SettingsFolder()) + L"/");

    // The user's own settings folder, and the older place that migrates into it, are refused alike.
    foundation::SetTempFolderOption(L"");
    foundation::SetSettingsMigrated(false);
    // The older folder has the ls2.config that would make it move, so its owner is the one reason
    // left for it to stay.
    const auto old = m_root / "data" / "OrvanTeam";
    std::filesystem::create_directories(old);
    test::WriteFileBytes(old / "ls2.config", "servers");
    ASSERT_EQ(::chown(old.c_str(), test::kOtherUser, test::kOtherUser), 0);
    EXPECT_EQ(GetSettingsFolder(&m_logger, L"OrvanTeam"), foundation::PathToText(SettingsFolder()) + L"/");
    EXPECT_EQ(test::FolderEntries(old), std::vector<std::string>{"ls2.config"});
    EXPECT_TRUE(test::FolderEntries(SettingsFolder()).empty());

    // The user's own folder now belongs to someone else as well, which leaves the program folder
    // as the last choice.
    test::WriteFileBytes(SettingsFolder() / "talvik.config_", "");
    ASSERT_EQ(::chown(SettingsFolder().c_str(), test::kOtherUser, test::kOtherUser), 0);
    EXPECT_EQ(GetSettingsFolder(&m_logger, L"OrvanTeam"), GetModuleFolder());
    EXPECT_TRUE(std::filesystem::exists(SettingsFolder() / "talvik.config_")) << "its autostart marker is not taken";
    // The path of the option is logged with a slash at its end and the other two without one, so
    // the texts must be spelled this way to be found.
    for (const std::wstring& folder : {foundation::PathToText(theirs) + L"/", foundation::PathToText(old),
                                       foundation::PathToText(SettingsFolder())}) {
        EXPECT_EQ(m_sink->Count(L"App settings path " + folder + L" belongs to another user or others may write to it"),
                  1u)
            << WideToUtf8(folder);
    }
}

TEST_F(SettingsFolderTest, InPortableModeTheSettingsLiveInTheProgramFolder) {
    // The block runs in a child process, so portable mode ends with it and does not reach the
    // other tests. The exit code carries the result: 0 when the two folders are equal.
    EXPECT_EXIT(
        {
            SetPortableMode();
            std::exit(GetSettingsFolder(nullptr, L"OrvanTeam") == GetModuleFolder() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(SettingsFolderTest, AnOlderFolderWithALoadServerListMovesIntoTheNewPlace) {
    const auto old = m_root / "data" / "OrvanTeam";
    std::filesystem::create_directories(old / "sub");
    test::WriteFileBytes(old / "ls2.config", "servers");
    test::WriteFileBytes(old / "talvik.config", "{}");
    test::WriteFileBytes(old / "sub" / "voice.bin", "v");
    std::filesystem::create_directories(SettingsFolder());
    // A file of the same name is already in the new place; the older one wins, so the text
    // replaced must give way to {}.
    test::WriteFileBytes(SettingsFolder() / "talvik.config", "replaced");

    GetSettingsFolder(&m_logger, L"OrvanTeam");
    EXPECT_FALSE(std::filesystem::exists(old));
    EXPECT_EQ(test::FolderEntries(SettingsFolder()), (std::vector<std::string>{"ls2.config", "sub", "talvik.config"}));
    EXPECT_EQ(test::ReadFileBytes(SettingsFolder() / "talvik.config"), "{}");
    EXPECT_EQ(test::ReadFileBytes(SettingsFolder() / "sub" / "voice.bin"), "v");
    EXPECT_EQ(m_sink->Count(L"op: 0, from " + foundation::PathToText(old) + L"/*, to " +
                            foundation::PathToText(SettingsFolder()) + L"/"),
              1u);
}

TEST_F(SettingsFolderTest, AnOlderFolderWithoutALoadServerListStays) {
    const auto old = m_root / "data" / "OrvanTeam";
    std::filesystem::create_directories(old);
    test::WriteFileBytes(old / "talvik.config", "{}");
    GetSettingsFolder(&m_logger, L"OrvanTeam");
    EXPECT_EQ(test::FolderEntries(old), std::vector<std::string>{"talvik.config"});
    EXPECT_EQ(
        m_sink->Count(L"MigrateConfigFolder: target dir " + foundation::PathToText(old) + L"/ls2.config doesn't exist"),
        1u);
}

TEST_F(SettingsFolderTest, OneFolderForBothPlacesIsNeverMovedOntoItselfAndDeleted) {
    // Clearing the root lets the two XDG variables set the places. Both name the same folder, so
    // source and target of the move are one, and copying then deleting would lose the files.
    plat::SetRootFolder({});
    const auto shared = m_root / "shared";
    test::ScopedEnvironment config("XDG_CONFIG_HOME", shared.c_str());
    test::ScopedEnvironment data("XDG_DATA_HOME", shared.c_str());
    std::filesystem::create_directories(shared / "OrvanTeam");
    test::WriteFileBytes(shared / "OrvanTeam" / "ls2.config", "servers");
    test::WriteFileBytes(shared / "OrvanTeam" / "talvik.config", "{}");
    MigrateConfigFolder(&m_logger, foundation::PathToText(shared / "OrvanTeam"), L"OrvanTeam");
    EXPECT_EQ(test::FolderEntries(shared / "OrvanTeam"), (std::vector<std::string>{"ls2.config", "talvik.config"}));
    plat::SetRootFolder(m_root.Path());
}

TEST(FolderTree, DeletesWriteProtectedFilesAndFolders) {
    test::TempFolder folder;
    const auto tree = folder / "tree";
    std::filesystem::create_directories(tree / "sub");
    test::WriteFileBytes(tree / "sub" / "file", "x");
    std::filesystem::permissions(tree / "sub" / "file", std::filesystem::perms::owner_read);
    // On POSIX systems, removing an entry needs write permission on the folder that holds it, not
    // on the file. With sub at mode 0500 its file cannot be removed by an ordinary user until the
    // folder is made writable.
    std::filesystem::permissions(tree / "sub", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    DeleteFolderTree(tree);
    EXPECT_FALSE(std::filesystem::exists(tree));
    // A missing folder is accepted; an exception here would fail the test.
    DeleteFolderTree(folder / "missing");
}

}  // namespace
