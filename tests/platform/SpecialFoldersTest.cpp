#include <gtest/gtest.h>

#include "platform/ipc/Paths.h"
#include "platform/system/SpecialFolders.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

namespace {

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
    EXPECT_EQ(FolderOf(plat::SpecialFolder::RoamingAppData, false), root / "config");
    EXPECT_EQ(test::FileMode(root / "state" / "talvik"), 0700u);
    EXPECT_EQ(plat::MachineConfigFolder(), root / "machine");
}

TEST(SpecialFolders, WithoutARootTheXdgVariablesDecideAndRelativeValuesAreIgnored) {
    test::TempFolder home;
    plat::SetRootFolder({});
    test::ScopedEnvironment homeVariable("HOME", home.Path().c_str());
    test::ScopedEnvironment config("XDG_CONFIG_HOME", (home / "cfg").c_str());
    test::ScopedEnvironment data("XDG_DATA_HOME", "relative/data");
    test::ScopedEnvironment state("XDG_STATE_HOME", nullptr);
    test::ScopedEnvironment dirs("XDG_CONFIG_DIRS", "/opt/etc:/etc/xdg");
    test::ScopedEnvironment documents("XDG_DOCUMENTS_DIR", nullptr);
    EXPECT_EQ(FolderOf(plat::SpecialFolder::RoamingAppData, true), home / "cfg");
    EXPECT_EQ(FolderOf(plat::SpecialFolder::LocalAppData, true), home / ".local/share");
    EXPECT_EQ(FolderOf(plat::SpecialFolder::PlatformState, true), home / ".local/state" / "talvik");
    EXPECT_EQ(FolderOf(plat::SpecialFolder::Autostart, true), home / "cfg" / "autostart");
    EXPECT_EQ(FolderOf(plat::SpecialFolder::Documents, true), home / "Documents");
    EXPECT_EQ(plat::MachineConfigFolder(), std::filesystem::path("/opt/etc/talvik"));
    test::ScopedEnvironment namedDocuments("XDG_DOCUMENTS_DIR", (home / "Dokumente").c_str());
    EXPECT_EQ(FolderOf(plat::SpecialFolder::Documents, true), home / "Dokumente");
}

}  // namespace
