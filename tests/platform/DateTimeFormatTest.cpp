#include <gtest/gtest.h>
#include <time.h>

#include "platform/system/DateTimeFormat.h"
#include "tests/support/ScopedEnvironment.h"

namespace {

// 2019-08-01 12:34:56 UTC.
constexpr plat::FILETIME kMoment{132091344000000000ULL + 2096ULL * 10000000};

class DateTimeFormatTest : public ::testing::Test {
protected:
    DateTimeFormatTest() { tzset(); }
    ~DateTimeFormatTest() override { tzset(); }

    test::ScopedEnvironment m_locale{"LC_ALL", "C"};
    // Two hours east of UTC, in the POSIX form.
    test::ScopedEnvironment m_zone{"TZ", "XYZ-2"};
};

TEST_F(DateTimeFormatTest, ALocalTimeIsShownAsTheShortDateAndTheTimeWithoutSeconds) {
    plat::SYSTEMTIME local;
    ASSERT_TRUE(plat::FileTimeToLocalSystemTime(kMoment, &local));
    EXPECT_EQ(local.wHour, 14);
    EXPECT_EQ(local.wMinute, 34);
    EXPECT_EQ(local.wSecond, 56);
    EXPECT_EQ(plat::GetShortDateText(local), L"08/01/19");
    EXPECT_EQ(plat::GetTimeTextWithoutSeconds(local), L"14:34");
}

}  // namespace
