/*
 * Checks calendar arithmetic, comparison and text parsing for system times. The arithmetic tests
 * move a time by hours, minutes and seconds, undo the move and measure the difference, so the
 * functions confirm each other. The parsing tests compare with FILETIME values, which count steps
 * of 100 nanoseconds.
 */
#include <gtest/gtest.h>

#include "foundation/SystemTimeMath.h"

namespace {

// Builds a time without checking it, so the tests can also make dates that do not exist, such as
// 30 February.
plat::SYSTEMTIME Make(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    plat::SYSTEMTIME t;
    t.wYear = static_cast<plat::WORD>(year);
    t.wMonth = static_cast<plat::WORD>(month);
    t.wDay = static_cast<plat::WORD>(day);
    t.wHour = static_cast<plat::WORD>(hour);
    t.wMinute = static_cast<plat::WORD>(minute);
    t.wSecond = static_cast<plat::WORD>(second);
    return t;
}

// Compares the calendar and clock fields one by one, without converting, so it works for invalid
// dates too.
bool SameInstant(const plat::SYSTEMTIME& a, const plat::SYSTEMTIME& b) {
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
           a.wMinute == b.wMinute && a.wSecond == b.wSecond && a.wMilliseconds == b.wMilliseconds;
}

TEST(SystemTimeMath, MovesRoundTripAcrossMonthAndYearEnds) {
    struct Case {
        plat::SYSTEMTIME from;
        int hours, minutes, seconds;
        plat::SYSTEMTIME to;
    };
    // The rows cross month and year ends in both directions. In the leap year 2024 an hour after
    // 28 February 23:00 is the 29th, in 2023 it is 1 March; 36 hours from 30 April noon reach 2
    // May midnight.
    const Case cases[] = {
        {Make(2024, 12, 31, 23, 59, 30), 0, 0, 45, Make(2025, 1, 1, 0, 0, 15)},
        {Make(2024, 2, 28, 23), 1, 0, 0, Make(2024, 2, 29, 0)},
        {Make(2023, 2, 28, 23), 1, 0, 0, Make(2023, 3, 1, 0)},
        {Make(2024, 3, 1, 0, 30), -1, 0, 0, Make(2024, 2, 29, 23, 30)},
        {Make(2025, 1, 1, 0, 0, 0), 0, -1, 0, Make(2024, 12, 31, 23, 59, 0)},
        {Make(2024, 4, 30, 12), 36, 0, 0, Make(2024, 5, 2, 0)},
    };
    for (const auto& c : cases) {
        plat::SYSTEMTIME moved;
        ASSERT_TRUE(AddToSystemTime(&c.from, &moved, c.hours, c.minutes, c.seconds));
        EXPECT_TRUE(SameInstant(moved, c.to)) << c.from.wYear << "-" << c.from.wMonth << "-" << c.from.wDay;
        EXPECT_TRUE(SameInstant(foundation::SystemTimeMinus(moved, c.hours, c.minutes, c.seconds), c.from));
        // The difference is the first argument minus the second. For a move of -1 hour the right
        // side is (-60 + 0) * 60 = -3600.
        EXPECT_EQ(SystemTimeDiffSeconds(moved, c.from), (c.hours * 60LL + c.minutes) * 60 + c.seconds);
    }
}

TEST(SystemTimeMath, InPlaceMovesReturnTheMovedValue) {
    plat::SYSTEMTIME t = Make(2024, 1, 31, 12);
    // Advance and Retreat change t itself and also return it, so the next line checks t again.
    EXPECT_TRUE(SameInstant(foundation::SystemTimeAdvance(t, 24, 0, 0), Make(2024, 2, 1, 12)));
    EXPECT_TRUE(SameInstant(t, Make(2024, 2, 1, 12)));
    EXPECT_TRUE(SameInstant(foundation::SystemTimeRetreat(t, 24, 0, 0), Make(2024, 1, 31, 12)));
    // Retreat has put t back to 31 January, which is where this addition starts.
    EXPECT_TRUE(SameInstant(SystemTimePlus(t, 0, 0, 1), Make(2024, 1, 31, 12, 0, 1)));
}

TEST(SystemTimeMath, FailuresKeepThePlainCopy) {
    const plat::SYSTEMTIME valid = Make(2024, 1, 1);
    EXPECT_FALSE(AddToSystemTime(&valid, nullptr, 1, 0, 0));
    EXPECT_FALSE(AddToSystemTime(nullptr, nullptr, 1, 0, 0));
    const plat::SYSTEMTIME invalid = Make(2024, 2, 30);
    plat::SYSTEMTIME out;
    EXPECT_FALSE(AddToSystemTime(&invalid, &out, 1, 0, 0));
    // Even on failure the output receives the unchanged input.
    EXPECT_TRUE(SameInstant(out, invalid));
    // A result of 0 can therefore mean a failed conversion as well as equal times.
    EXPECT_EQ(SystemTimeDiffSeconds(invalid, valid), 0);
}

TEST(SystemTimeMath, ComparisonsFollowTheTimeLine) {
    const plat::SYSTEMTIME early = Make(2024, 5, 1, 10);
    const plat::SYSTEMTIME late = Make(2024, 5, 1, 11);
    const plat::SYSTEMTIME invalid = Make(2024, 13, 1);
    // The sign is positive when the second time is later, the reverse of the usual comparison
    // order and of SystemTimeDiffSeconds below.
    EXPECT_EQ(CompareSystemTime(&early, &late), 1);
    EXPECT_EQ(CompareSystemTime(&late, &early), -1);
    EXPECT_EQ(CompareSystemTime(&early, &early), 0);
    EXPECT_EQ(CompareSystemTime(&early, nullptr), 0);
    // An invalid time gives 0 on the left but 1 on the right, so 0 alone does not prove that two
    // times are equal.
    EXPECT_EQ(CompareSystemTime(&invalid, &early), 0);
    EXPECT_EQ(CompareSystemTime(&early, &invalid), 1);
    EXPECT_TRUE(early < late);
    EXPECT_TRUE(late > early);
    EXPECT_TRUE(SystemTimeIsLater(late, early));
    EXPECT_FALSE(SystemTimeIsLater(early, early));
    EXPECT_TRUE(early <= early);
    EXPECT_TRUE(late >= early);
    EXPECT_FALSE(early >= late);
    EXPECT_TRUE(early == early);
    EXPECT_TRUE(early != late);
    EXPECT_EQ(SystemTimeDiffSeconds(early, late), -3600);
    EXPECT_EQ(SystemTimeDiffSeconds(late, early), 3600);
}

TEST(ParseDateTimeText, ReadsFixedPositions) {
    struct Case {
        const char* text;
        bool ok;
        std::uint64_t fileTime;
    };
    // Digits are read at fixed places, so the separators may vary and text after the seconds is
    // ignored. 1970 is accepted from its first second, the second before it is refused, and so are
    // impossible dates and texts that end too early.
    const Case cases[] = {
        {"1970-01-01 00:00:00", true, 116444736000000000ULL},
        {"2024:02:29 13:45:10", true, 133536879100000000ULL},  // EXIF separators
        {"2024-02-29T13:45:10Z trailing", true, 133536879100000000ULL},
        {"1969-12-31 23:59:59", false, 0},
        {"2024-13-01 00:00:00", false, 0},
        {"2023-02-29 00:00:00", false, 0},
        {"2024-01-01 00:00", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        plat::FILETIME fileTime;
        EXPECT_EQ(ParseDateTimeText(std::string_view(c.text), &fileTime), c.ok) << c.text;
        // The output is compared only after a success; nothing is expected of it otherwise.
        if (c.ok) {
            EXPECT_EQ(fileTime.value, c.fileTime) << c.text;
        }
    }
    plat::FILETIME wide;
    EXPECT_TRUE(ParseDateTimeText(std::wstring_view(L"2024-02-29 13:45:10"), &wide));
    EXPECT_EQ(wide.value, 133536879100000000ULL);
}

TEST(ParseDateText, AcceptsOnlyDatesAndDateTimes) {
    plat::FILETIME fileTime;
    ASSERT_TRUE(ParseDateText(&fileTime, L"2024-02-29"));
    // A date alone means midnight: the value is the earlier one for 13:45:10 less 49510 seconds,
    // at 10000000 steps per second.
    EXPECT_EQ(fileTime.value, 133536879100000000ULL - (13 * 3600 + 45 * 60 + 10) * 10000000ULL);
    EXPECT_TRUE(ParseDateText(&fileTime, L"2024-02-29 13:45:10"));
    // A time has to be complete, and month and day need two digits each.
    EXPECT_FALSE(ParseDateText(&fileTime, L"2024-02-29 13"));
    EXPECT_FALSE(ParseDateText(&fileTime, L"2024-2-9"));
}

}  // namespace
