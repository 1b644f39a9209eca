/*
 * Checks how durations and ages are put into words, with built-in and replaced unit names.
 * Durations are given in seconds; ages are measured from a FILETIME to the current time and carry
 * a suffix. Most age tests run on a virtual clock, while the last test changes the words on one
 * thread and formats on another.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "foundation/Clocks.h"
#include "foundation/CucooClock.h"
#include "platform/kernel/VirtualClock.h"

namespace {

constexpr std::uint64_t kTicksPerSecond = 10000000;

TEST(CucooClock, DurationTexts) {
    const CucooClock clock;
    // At most two neighbouring units appear, and a second unit of just one is left out: 3660 s is
    // 1 hour 1 minute and reads "1 hour", while 3720 s reads "1 hour 2 minutes". Days are followed
    // by hours but not by minutes, so 97261 s gives "1 day 3 hours".
    const std::pair<std::uint64_t, const wchar_t*> cases[] = {
        {0, L"Less than 1 minute"},
        {59, L"Less than 1 minute"},
        {60, L"1 minute"},
        {119, L"1 minute"},
        {120, L"2 minutes"},
        {3599, L"59 minutes"},
        {3600, L"1 hour"},
        {3660, L"1 hour"},
        {3720, L"1 hour 2 minutes"},
        {7199, L"1 hour 59 minutes"},
        {7320, L"2 hours 2 minutes"},
        {86399, L"23 hours 59 minutes"},
        {86400, L"1 day"},
        {90061, L"1 day"},
        {93600, L"1 day 2 hours"},
        {97261, L"1 day 3 hours"},
        {172800, L"2 days"},
        {176400, L"2 days"},
        {180000, L"2 days 2 hours"},
        {864000, L"10 days"},
        {UINT64_MAX, L"213503982334601 days 7 hours"},
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(clock.FormatDuration(seconds, false), text) << seconds;
    }
}

TEST(CucooClock, SingleUnitKeepsTheLargestUnitOnly) {
    const CucooClock clock;
    EXPECT_EQ(clock.FormatDuration(7320, true), L"2 hours");
    EXPECT_EQ(clock.FormatDuration(97261, true), L"1 day");
    EXPECT_EQ(clock.FormatDuration(30, true), L"Less than 1 minute");
}

TEST(CucooClock, LocalisedWordsReplaceTheEntriesWithTheirThreshold) {
    CucooClock clock;
    // The first argument is the threshold in seconds that selects an entry: 60 is the singular
    // minute, 120 the plural. No entry starts at 90, so that call is refused.
    EXPECT_TRUE(clock.SetUnitName(0, L"Gerade eben"));
    EXPECT_TRUE(clock.SetUnitName(60, L"Minute"));
    EXPECT_TRUE(clock.SetUnitName(120, L"Minuten"));
    EXPECT_TRUE(clock.SetUnitName(7200, L"Stunden"));
    EXPECT_FALSE(clock.SetUnitName(90, L"never"));
    EXPECT_EQ(clock.FormatDuration(10, false), L"Gerade eben");
    EXPECT_EQ(clock.FormatDuration(60, false), L"1 Minute");
    EXPECT_EQ(clock.FormatDuration(7320, false), L"2 Stunden 2 Minuten");
    // The entry at 3600 was not replaced and keeps its English word.
    EXPECT_EQ(clock.FormatDuration(3600, false), L"1 hour");
}

class CucooClockElapsed : public testing::Test {
protected:
    // A negative argument gives a moment in the future: the product is signed, and the unsigned
    // subtraction wraps round to an addition.
    plat::FILETIME SecondsAgo(std::int64_t seconds) {
        plat::FILETIME now;
        plat::GetSystemTimeAsFileTime(&now);
        return plat::FILETIME{now.value -
                              static_cast<std::uint64_t>(seconds * static_cast<std::int64_t>(kTicksPerSecond))};
    }

    plat::ScopedVirtualClock m_time;
    CucooClock m_clock;
};

TEST_F(CucooClockElapsed, AgesCarryTheSuffixOnce) {
    EXPECT_EQ(m_clock.FormatElapsedSince(SecondsAgo(7200), false), L"2 hours ago");
    EXPECT_EQ(m_clock.FormatElapsedSince(SecondsAgo(120), false), L"2 minutes ago");
    // Part of a second does not count.
    plat::FILETIME almost = SecondsAgo(60);
    // One step of 100 ns later makes the age 59.9999999 s, which counts as 59 full seconds.
    almost.value += 1;
    EXPECT_EQ(m_clock.FormatElapsedSince(almost, false), L"Less than 1 minute ago");
}

TEST_F(CucooClockElapsed, AMomentInTheFutureIsLessThanAMinuteAgo) {
    // The age would be negative; it is treated as zero instead of wrapping to a huge duration.
    EXPECT_EQ(m_clock.FormatElapsedSince(SecondsAgo(-3600), false), L"Less than 1 minute ago");
}

TEST_F(CucooClockElapsed, AnEmptySuffixAddsNothing) {
    m_clock.SetSuffix(L"");
    // An empty suffix must not leave a space at the end either.
    EXPECT_EQ(m_clock.FormatElapsedSince(SecondsAgo(7320), true), L"2 hours");
    m_clock.SetSuffix(L"her");
    EXPECT_EQ(m_clock.FormatElapsedSince(SecondsAgo(7320), true), L"2 hours her");
}

TEST_F(CucooClockElapsed, FollowsTheClock) {
    const plat::FILETIME moment = SecondsAgo(0);
    // 119 s is still one minute; the further second below reaches the threshold of 120.
    m_time->Advance(119 * 1000);
    EXPECT_EQ(m_clock.FormatElapsedSince(moment, false), L"1 minute ago");
    m_time->Advance(1000);
    EXPECT_EQ(m_clock.FormatElapsedSince(moment, false), L"2 minutes ago");
}

}  // namespace

TEST(CucooClock, AnAgeFormattedWhileTheWordsChangeIsMadeOfOneLanguagesWords) {
    CucooClock clock;
    const CucooClock::UnitNames english{{7200, L"hours"}, {120, L"minutes"}};
    const CucooClock::UnitNames german{{7200, L"Stunden"}, {120, L"Minuten"}};
    plat::FILETIME now;
    plat::GetSystemTimeAsFileTime(&now);
    // 7320 s needs the words for hours and for minutes, so a mixture of languages would be
    // visible. The text stays the same up to 7379 s, which leaves room for the time the test
    // itself takes.
    const plat::FILETIME moment{now.value - 7320 * kTicksPerSecond};
    // Filled by the reader alone and examined only after the join, so it needs no lock.
    std::vector<std::wstring> ages;
    std::thread reader([&] {
        for (int index = 0; index < 2000; ++index) {
            ages.push_back(clock.FormatElapsedSince(moment, false));
        }
    });
    for (int index = 0; index < 200; ++index) {
        // Words and suffix go in with one call. Setting them separately would let the reader see
        // new words with the old suffix.
        clock.SetTexts(index % 2 ? english : german, index % 2 ? L"ago" : L"her");
    }
    reader.join();
    for (const std::wstring& age : ages) {
        // Ages made before the first change use the built-in words, which equal the English ones
        // here.
        EXPECT_TRUE(age == L"2 hours 2 minutes ago" || age == L"2 Stunden 2 Minuten her") << age;
    }
    clock.SetTexts({{90, L"never"}, {0, L"eben"}}, L"");
    EXPECT_EQ(clock.FormatDuration(10, false), L"eben") << "a threshold no entry has is left out";
}
