/*
 * Checks which paths are opened as local folders. Each case runs under a recorder that notes the
 * process to be started, so a refusal must both return false and start nothing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/OpenFolder.h"
#include "platform/system/Process.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

TEST(OpenLocalFolder, OnlyAnExistingFolderOfTheUsersOwnIsOpened) {
    test::TempFolder folder;
    fs::create_directory(folder / "shared");
    // Write permission for others is the one thing that sets this folder apart from its parent,
    // which is opened.
    fs::permissions(folder / "shared", fs::perms::others_write, fs::perm_options::add);
    test::WriteFileBytes(folder / "report.txt", "report");
    struct Case {
        std::string path;
        bool opened;
    };
    const Case cases[] = {
        {folder.Path().string(), true},
        {(folder / "report.txt").string(), false},
        {(folder / "gone").string(), false},
        {(folder / "shared").string(), false},
        {"/tmp", false},  // others may write to it
        {"relative/folder", false},
        {"https://example.org/", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        plat::ScopedProcessRecorder recorder;
        // Widening byte by byte is right only for ASCII paths, which the cases have to keep to.
        EXPECT_EQ(OpenLocalFolder(std::wstring(c.path.begin(), c.path.end())), c.opened);
        const auto expected = c.opened ? std::vector<std::vector<std::string>>{{"/usr/bin/xdg-open", c.path}}
                                       : std::vector<std::vector<std::string>>{};
        EXPECT_EQ(recorder.Started(), expected);
    }
}

}  // namespace
