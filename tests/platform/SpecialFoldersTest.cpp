/*
 * Checks where the per-user and machine folders lie: below a root folder if one is set, else where
 * HOME and the XDG variables put them. It also covers the user-dirs.dirs file, first through the
 * pictures folder and then by giving its parser single texts. The root folder and the environment
 * belong to the whole process, so each test sets what it depends on before it asks for a path.
 */
#include <gtest/gtest.h>

#include "platform/ipc/Paths.h"
#include "platform/system/SpecialFolders.h"
#include "platform/system/UserDirs.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

namespace {

// Turns a failed lookup into an empty path, so one comparison covers both the result and the path.
std::filesystem::path FolderOf(plat::SpecialFolder kind, bool create) {
    std::filesystem::path path;
    return plat::GetSpecialFolderPath(kind, &path, create) ? path : std::filesystem::path();
}

TEST(SpecialFolders, BelowTheRootFolderEachKindHasItsOwnPrivateFolder) {
    test::IsolatedRoot root;
    EXPECT_TRUE(FolderOf(plat::SpecialFolder::RoamingAppData, false).empty()) << "not there before it is made";
    EXPECT_EQ(FolderOf(plat::SpecialFolder::RoamingAppData, true), root / "config");
    EXPECT_EQ(FolderOf(plat::SpecialFolder::LocalAppData, true), root / "data");
    EXPECT_EQ(FolderOf(plat::SpecialFolder::PlatformState, true), root / "state" / "talvik");
    EXPECT_EQ(FolderOf(plat::SpecialFolder::Autostart, true), root / "config" / "autostart");
    EXPECT_EQ(FolderOf(plat::SpecialFolder::Documents, true), root / "documents");
    EXPECT_EQ(FolderOf(plat::SpecialFolder::Pictures, true), root / "pictures");
    // The same call without `create` that failed at the start now finds the folder that was made
    // in between.
    EXPECT_EQ(FolderOf(plat::SpecialFolder::RoamingAppData, false), root / "config");
    EXPECT_EQ(test::FileMode(root / "state" / "talvik"), 0700u);
    EXPECT_EQ(plat::MachineConfigFolder(), root / "machine");
}

TEST(SpecialFolders, WithoutARootTheXdgVariablesDecideAndRelativeValuesAreIgnored) {
    test::TempFolder home;
    // Clears the root folder, which would otherwise decide before the variables are looked at.
    plat::SetRootFolder({});
    test::ScopedEnvironment homeVariable("HOME", home.Path().c_str());
    test::ScopedEnvironment config("XDG_CONFIG_HOME", (home / "cfg").c_str());
    // A relative value counts as unset, so the data folder is the default .local/share below HOME.
    test::ScopedEnvironment data("XDG_DATA_HOME", "relative/data");
    test::ScopedEnvironment state("XDG_STATE_HOME", nullptr);
    // Of the list only the first entry is used, with "talvik" added.
    test::ScopedEnvironment dirs("XDG_CONFIG_DIRS", "/opt/etc:/etc/xdg");
    test::ScopedEnvironment documents("XDG_DOCUMENTS_DIR", nullptr);
    EXPECT_EQ(FolderOf(plat::SpecialFolder::RoamingAppData, true), home / "cfg");
    EXPECT_EQ(FolderOf(plat::SpecialFolder::LocalAppData, true), home / ".local/share");
    EXPECT_EQ(FolderOf(plat::SpecialFolder::PlatformState, true), home / ".local/state" / "talvik");
    EXPECT_EQ(FolderOf(plat::SpecialFolder::Autostart, true), home / "cfg" / "autostart");
    EXPECT_EQ(FolderOf(plat::SpecialFolder::Documents, true), home / "Documents");
    EXPECT_EQ(plat::MachineConfigFolder(), std::filesystem::path("/opt/etc/talvik"));
    // Set only after the default was checked. It is undone before the earlier value, as locals are
    // destroyed in reverse order.
    test::ScopedEnvironment namedDocuments("XDG_DOCUMENTS_DIR", (home / "Dokumente").c_str());
    EXPECT_EQ(FolderOf(plat::SpecialFolder::Documents, true), home / "Dokumente");
}

// The desktop names the pictures folder in user-dirs.dirs; without a folder there it is the home folder.
TEST(SpecialFolders, ThePicturesFolderIsTheOneTheDesktopNamesElseTheHomeFolder) {
    test::TempFolder home;
    plat::SetRootFolder({});
    test::ScopedEnvironment homeVariable("HOME", home.Path().c_str());
    test::ScopedEnvironment config("XDG_CONFIG_HOME", (home / "cfg").c_str());
    EXPECT_EQ(FolderOf(plat::SpecialFolder::Pictures, false), home.Path()) << "no user-dirs.dirs";
    std::filesystem::create_directories(home / "cfg");
    test::WriteFileBytes(home / "cfg" / "user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    // The entry alone is not enough: the folder it names has to exist, and asking without `create`
    // does not make it.
    EXPECT_EQ(FolderOf(plat::SpecialFolder::Pictures, false), home.Path()) << "named but not there";
    std::filesystem::create_directories(home / "Bilder");
    EXPECT_EQ(FolderOf(plat::SpecialFolder::Pictures, false), home / "Bilder");
}

TEST(UserDirs, AnEntryIsAQuotedPathBelowTheHomeFolderOrAnAbsoluteOne) {
    const std::filesystem::path home = "/home/ann";
    struct Case {
        std::string text;
        std::filesystem::path folder;
    };
    // Leading spaces and a trailing carriage return are accepted, and the last of two entries
    // wins. An empty result stands for a refused entry: a relative path, a value without quotes or
    // without the closing one, an escaped quote inside, a longer key such as XDG_PICTURES_DIRS, or
    // a commented line. $HOME has to end at a slash or at the closing quote, so $HOMEWORK is not
    // taken for it.
    const Case cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Pictures\"", "/home/ann/Pictures"},
        {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_PICTURES_DIR=\"/data/pics\"\r\n", "/data/pics"},
        {"XDG_PICTURES_DIR=\"$HOME\"", "/home/ann"},
        {"XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"", "/home/ann/b"},
        {"XDG_PICTURES_DIR=\"relative/pics\"", ""},
        {"XDG_PICTURES_DIR=$HOME/Pictures", ""},
        {"XDG_PICTURES_DIR=\"$HOMEWORK/x\"", ""},
        {"XDG_PICTURES_DIR=\"$HOME/a\\\"b\"", ""},
        {"XDG_PICTURES_DIRS=\"/x\"", ""},
        {"#XDG_PICTURES_DIR=\"/x\"", ""},
        {"XDG_PICTURES_DIR=\"", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::ParseUserDirsEntry(c.text, "XDG_PICTURES_DIR", home), c.folder) << c.text;
    }
    // With no home folder known, an entry below $HOME gives nothing, not a path from the root such
    // as "/x".
    EXPECT_EQ(plat::ParseUserDirsEntry("XDG_PICTURES_DIR=\"$HOME/x\"", "XDG_PICTURES_DIR", {}), "");
}

}  // namespace
