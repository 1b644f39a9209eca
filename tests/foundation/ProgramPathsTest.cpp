#include <gtest/gtest.h>

#include <cstdlib>
#include <cwctype>

#include "foundation/PortableMode.h"
#include "foundation/ProgramPaths.h"

namespace {

TEST(ProgramPaths, TheProgramFolderIsThisTestsFolder) {
    const std::wstring& folder = GetProgramPath();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), L'/');
    EXPECT_EQ(folder.back(), L'/');
    EXPECT_EQ(GetModuleFolder(), folder);
    EXPECT_NE(folder.find(L"tests/foundation/"), std::wstring::npos);
}

TEST(ProgramPaths, RelativeAndAbsolutePathsConvertBothWays) {
    const std::wstring& folder = GetProgramPath();
    EXPECT_EQ(MakeAbsolutePath(L""), L"");
    EXPECT_EQ(MakeAbsolutePath(L"snd/incoming.wav"), folder + L"snd/incoming.wav");
    EXPECT_EQ(MakeAbsolutePath(L"/usr/share/sounds/a.wav"), L"/usr/share/sounds/a.wav");
    // Settings files written on Windows separate with backslashes; one leading backslash still means the program
    // folder.
    EXPECT_EQ(MakeAbsolutePath(L"snd\\incoming.wav"), folder + L"snd/incoming.wav");
    EXPECT_EQ(MakeAbsolutePath(L"\\snd\\alert.wav"), folder + L"snd/alert.wav");
    EXPECT_EQ(MakeAbsolutePath(L"/usr/share\\sounds/a.wav"), L"/usr/share/sounds/a.wav");

    EXPECT_EQ(MakeProgramRelativePath(folder + L"snd/incoming.wav"), L"snd/incoming.wav");
    EXPECT_EQ(MakeProgramRelativePath(L"/elsewhere/a.wav"), L"/elsewhere/a.wav");
    EXPECT_EQ(MakeAbsolutePath(MakeProgramRelativePath(folder + L"x/y")), folder + L"x/y");
    // File names differ by case, so a folder of another case is another folder.
    std::wstring upper = folder;
    upper[1] = static_cast<wchar_t>(std::towupper(upper[1]));
    if (upper != folder) {
        EXPECT_EQ(MakeProgramRelativePath(upper + L"a"), upper + L"a");
    }
}

// The sound page converts against a folder its caller names, as the program folder is converted against.
TEST(ProgramPaths, PathsConvertAgainstAFolderGiven) {
    const std::wstring folder = L"/opt/talvik/";
    const struct {
        std::wstring stored;
        std::wstring absolute;
    } cases[] = {
        {L"", L""},
        {L"snd/incoming.wav", L"/opt/talvik/snd/incoming.wav"},
        {L"snd\\incoming.wav", L"/opt/talvik/snd/incoming.wav"},
        {L"/home/alice/a.wav", L"/home/alice/a.wav"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MakeAbsolutePath(c.stored, folder), c.absolute) << c.stored;
    }
    EXPECT_EQ(MakeProgramRelativePath(L"/opt/talvik/snd/a.wav", folder), L"snd/a.wav");
    EXPECT_EQ(MakeProgramRelativePath(L"/opt/talvikx/a.wav", folder), L"/opt/talvikx/a.wav");
    EXPECT_EQ(MakeProgramRelativePath(L"/home/alice/a.wav", folder), L"/home/alice/a.wav");
}

TEST(PortableMode, IsOnAfterSetPortableModeWhateverTheDrive) {
    // Portable mode has no way back, so a child process turns it on and leaves this one as it was.
    EXPECT_EXIT(
        {
            SetPortableMode();
            std::exit(IsPortableMode() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(IsPortableMode());
}

TEST(PortableMode, AFolderInMemoryIsNoRemovableDrive) {
    EXPECT_FALSE(IsRemovableDrive(L"/proc/self"));
    EXPECT_FALSE(IsRemovableDrive(L"/no/such/path"));
}

}  // namespace
