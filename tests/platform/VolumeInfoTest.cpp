/*
 * Checks that the file system name of an existing folder can be read, and that a failed lookup on
 * a missing path leaves the caller's string as it was.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/system/VolumeInfo.h"
#include "tests/support/TempFolder.h"

namespace {

TEST(VolumeInfoTest, AFolderNamesItsFileSystemAndAMissingPathNone) {
    const test::TempFolder folder;
    std::string name;
    ASSERT_TRUE(plat::GetVolumeFileSystemName(folder.Path(), &name));
    EXPECT_FALSE(name.empty());
    EXPECT_NE(name, "FAT");

    std::string untouched = "before";
    EXPECT_FALSE(plat::GetVolumeFileSystemName(folder / "missing" / "deeper", &untouched));
    EXPECT_EQ(untouched, "before");
}

}  // namespace
