/*
 * Checks what the program reports about the system it runs on and about its own version. The
 * system answers are fixed by the platform layer, so they are compared with constants, while
 * version texts are checked through a table and then against the real program version.
 */
#include <gtest/gtest.h>

#include "foundation/SystemInfo.h"

namespace {

TEST(SystemInfo, NamesAndTheModernSystemTheLayerReports) {
    EXPECT_STREQ(GetAppShortName(), L"talvik");
    plat::OSVERSIONINFOEXW info;
    ASSERT_TRUE(GetOsVersionRtl(&info));
    EXPECT_EQ(info.dwOSVersionInfoSize, sizeof info);
    // A null target is reported as a failure.
    EXPECT_FALSE(GetOsVersionRtl(nullptr));
    EXPECT_FALSE(IsRunningOnWine());
    EXPECT_EQ(GetWindowsVersionCode(), 100);
    EXPECT_TRUE(IsWindowsXPOrLater());
    EXPECT_TRUE(IsWindowsVistaOrLater());
    EXPECT_TRUE(IsWindows7OrLater());
    EXPECT_TRUE(IsWindows10OrLater());
    EXPECT_FALSE(IsWow64());
    EXPECT_EQ(GetInternetExplorerVersion(), 0);
}

TEST(SystemInfo, VersionTexts) {
    struct Case {
        VersionRecord version;
        const wchar_t* plain;
        const wchar_t* withBuild;
    };
    const Case cases[] = {
        {{3, 4, 0, 0}, L"3.4", L"3.4 build 0"},
        {{3, 4, 0, 7}, L"3.4.0.7", L"3.4 build 7"},
        {{1, 2, 3, 45}, L"1.2.3.45", L"1.2.3 build 45"},
        {{1, 2, 3, 0}, L"1.2.3", L"1.2.3 build 0"},
        {{65535, 0, 1, 2}, L"65535.0.1.2", L"65535.0.1 build 2"},
        {{}, L"", L""},
        {{1, 2, 3}, L"", L""},
    };
    for (const auto& [version, plain, withBuild] : cases) {
        EXPECT_EQ(foundation::FormatVersionText(version, false), plain);
        EXPECT_EQ(foundation::FormatVersionText(version, true), withBuild);
    }
}

TEST(SystemInfo, TheProgramVersionComesFromTheBuild) {
    const VersionRecord version = foundation::GetProgramVersion();
    ASSERT_EQ(version.size(), 4u);
    EXPECT_EQ(GetModuleVersionString(false), foundation::FormatVersionText(version, false));
    EXPECT_EQ(GetModuleVersionString(true), foundation::FormatVersionText(version, true));
    EXPECT_FALSE(GetModuleVersionString(false).empty());
}

}  // namespace
