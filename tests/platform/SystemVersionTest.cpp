/*
 * Checks the reported system version, which requires the caller to fill in the record's size
 * first, and the WOW64 query.
 */
#include <gtest/gtest.h>

#include "platform/system/SystemVersion.h"

namespace {

TEST(SystemVersion, ReportsAModernVersionOnlyWhenTheRecordSizeIsSet) {
    plat::OSVERSIONINFOEXW info;
    EXPECT_FALSE(plat::RtlGetVersion(&info));
    EXPECT_FALSE(plat::RtlGetVersion(nullptr));
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(plat::RtlGetVersion(&info));
    EXPECT_EQ(info.dwMajorVersion, 10u);
    EXPECT_EQ(info.dwMinorVersion, 0u);
}

TEST(SystemVersion, NeverWow64) {
    // Starts true so that false must come from the call.
    bool wow64 = true;
    ASSERT_TRUE(plat::IsWow64Process(&wow64));
    EXPECT_FALSE(wow64);
}

}  // namespace
