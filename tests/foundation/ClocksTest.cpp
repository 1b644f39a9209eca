/*
 * Checks the time conversions, the clock readers and the tick timer. An installed virtual clock
 * supplies the time where the current moment matters, so exact values can be compared.
 */
#include <gtest/gtest.h>

#include "foundation/Clocks.h"
#include "platform/kernel/VirtualClock.h"

namespace {

TEST(Clocks, UnixAndFileTimeConversionsMeetAtTheEpoch) {
    // A FILETIME counts 100 ns steps from 1601; this is its value at the start of 1970. Adding
    // 1700000000 s gives 133444736000000000.
    const plat::FILETIME epoch{116444736000000000ULL};
    EXPECT_EQ(GetUnixTimeMs(&epoch), 0);
    EXPECT_EQ(UnixTimeToFileTime(0).value, 116444736000000000ULL);
    const plat::FILETIME later = UnixTimeToFileTime(1700000000);
    EXPECT_EQ(GetUnixTime(&later), 1700000000);
    EXPECT_EQ(GetUnixTimeMs(&later), 1700000000000);
}

TEST(Clocks, NowAndTicksFollowTheInstalledClock) {
    plat::ScopedVirtualClock clock;
    clock->SetUnixMs(1700000000123);
    EXPECT_EQ(GetUnixTimeMs(), 1700000000123);
    // The 123 ms are cut off, not rounded.
    EXPECT_EQ(GetUnixTime(), 1700000000);
    plat::FILETIME now;
    ASSERT_TRUE(GetSystemFileTime(&now));
    EXPECT_EQ(GetUnixTimeMs(&now), 1700000000123);

    std::uint64_t slot = 0;
    EXPECT_EQ(GetTickCount64Ms(&slot), clock->TickMs());
    EXPECT_EQ(slot, clock->TickMs());
    CTickStamp stamp;
    stamp.Update();
    EXPECT_EQ(stamp.Get(), clock->TickMs());
    EXPECT_TRUE(IsPerfCounterAvailable());
}

TEST(TickTimer, ExpiresOnlyAfterStrictlyMoreThanItsIntervalAndStaysExpired) {
    plat::ScopedVirtualClock clock;
    CTickTimer timer;
    clock->Advance(1000);
    // Exactly 1000 ms have passed, which is not yet more than the interval. Intervals of 0 and
    // below do not expire at all.
    EXPECT_FALSE(timer.CheckExpired(false, 1000));
    EXPECT_FALSE(timer.CheckExpired(false, 0));
    EXPECT_FALSE(timer.CheckExpired(false, -5));
    clock->Advance(1);
    EXPECT_TRUE(timer.CheckExpired(false, 1000));
    // The first call takes the expiry, so the second finds none.
    EXPECT_TRUE(timer.TakeExpired(true));
    EXPECT_FALSE(timer.TakeExpired(false));
    // The start does not move: the next check expires again.
    EXPECT_TRUE(timer.CheckExpired(true, 1000));
    timer.Restart();
    EXPECT_FALSE(timer.CheckExpired(false, 1000));
}

}  // namespace
