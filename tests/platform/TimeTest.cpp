/*
 * Checks conversion between calendar fields and file times, which count 100 ns steps from the
 * start of 1601, and that the current time comes from the installed clock.
 */
#include <gtest/gtest.h>

#include "platform/kernel/Time.h"
#include "platform/kernel/VirtualClock.h"

namespace {

using namespace plat;

// Leaves wDayOfWeek alone, so the weekday checked after the round trip has to come from
// FileTimeToSystemTime.
SYSTEMTIME Make(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0) {
    SYSTEMTIME t;
    t.wYear = static_cast<WORD>(year);
    t.wMonth = static_cast<WORD>(month);
    t.wDay = static_cast<WORD>(day);
    t.wHour = static_cast<WORD>(hour);
    t.wMinute = static_cast<WORD>(minute);
    t.wSecond = static_cast<WORD>(second);
    t.wMilliseconds = static_cast<WORD>(ms);
    return t;
}

TEST(FileTime, KnownInstantsConvertBothWays) {
    struct Case {
        SYSTEMTIME time;
        std::uint64_t fileTime;
        WORD dayOfWeek;
    };
    // Weekdays count from Sunday as 0, so the first day of 1601, a Monday, is 1. The 999 ms in the
    // leap-day case are 9990000 steps, the last digits of its file time.
    const Case cases[] = {
        {Make(1601, 1, 1), 0, 1},
        {Make(1970, 1, 1), kUnixEpochFileTime, 4},
        {Make(2000, 2, 29, 23, 59, 59, 999), 125963423999990000ULL, 2},
        {Make(2026, 12, 17, 18, 52, 43, 5), 134420071630050000ULL, 4},
    };
    for (const auto& c : cases) {
        FILETIME fileTime;
        ASSERT_TRUE(SystemTimeToFileTime(&c.time, &fileTime));
        EXPECT_EQ(fileTime.value, c.fileTime);
        SYSTEMTIME back;
        ASSERT_TRUE(FileTimeToSystemTime(&fileTime, &back));
        EXPECT_EQ(back.wYear, c.time.wYear);
        EXPECT_EQ(back.wMonth, c.time.wMonth);
        EXPECT_EQ(back.wDay, c.time.wDay);
        EXPECT_EQ(back.wHour, c.time.wHour);
        EXPECT_EQ(back.wMilliseconds, c.time.wMilliseconds);
        EXPECT_EQ(back.wDayOfWeek, c.dayOfWeek);
    }
}

TEST(FileTime, InvalidFieldsAreRefused) {
    // These are near misses: a leap day in a common year, the day before the first file time, and
    // 24, 60, 60 and 1000 as the first values beyond their ranges.
    const SYSTEMTIME invalid[] = {Make(2023, 2, 29),       Make(2024, 13, 1),          Make(2024, 0, 1),
                                  Make(2024, 4, 31),       Make(1600, 12, 31),         Make(2024, 1, 1, 24),
                                  Make(2024, 1, 1, 0, 60), Make(2024, 1, 1, 0, 0, 60), Make(2024, 1, 1, 0, 0, 0, 1000)};
    for (const auto& t : invalid) {
        FILETIME fileTime;
        EXPECT_FALSE(SystemTimeToFileTime(&t, &fileTime)) << t.wYear << "-" << t.wMonth << "-" << t.wDay;
    }
}

TEST(FileTime, NowComesFromTheInstalledClock) {
    ScopedVirtualClock clock;
    // One day and 1234 ms after the Unix epoch is 2 January 1970, 00:00:01.234.
    clock->SetUnixMs(86400000LL + 1234);
    SYSTEMTIME now;
    GetSystemTime(&now);
    EXPECT_EQ(now.wYear, 1970);
    EXPECT_EQ(now.wDay, 2);
    EXPECT_EQ(now.wSecond, 1);
    EXPECT_EQ(now.wMilliseconds, 234);
}

}  // namespace
