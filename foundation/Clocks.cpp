/*
 * Reads the tick and system clocks, converts between FILETIME and Unix time, and runs interval
 * timers on the tick. Timers compare ticks, so setting the system time does not disturb them.
 */
#include "foundation/Clocks.h"

#include <chrono>

#include "foundation/ProcessWide.h"
#include "platform/kernel/Clock.h"

namespace {
constexpr std::int64_t kTicksPerMs = 10000;
}  // namespace

std::uint64_t GetTickCount64Ms(std::uint64_t* slot) {
    const std::uint64_t tick = plat::GetClock().TickMs();
    if (slot) {
        *slot = tick;
    }
    return tick;
}

PerfCounter::PerfCounter()
    : usable(std::chrono::steady_clock::period::den / std::chrono::steady_clock::period::num >= 1000) {}

bool IsPerfCounterAvailable() {
    return foundation::ProcessWide<PerfCounter>::Get().usable;
}

bool GetSystemFileTime(plat::FILETIME* fileTime) {
    plat::SYSTEMTIME now;
    plat::GetSystemTime(&now);
    return plat::SystemTimeToFileTime(&now, fileTime);
}

std::int64_t GetUnixTimeMs(const plat::FILETIME* fileTime) {
    plat::FILETIME now;
    if (!fileTime) {
        plat::GetSystemTimeAsFileTime(&now);
        fileTime = &now;
    }
    // Both sides are cut to whole milliseconds and made signed before subtracting, so moments
    // before 1970 come out negative instead of wrapping.
    return static_cast<std::int64_t>(fileTime->value / kTicksPerMs) -
           static_cast<std::int64_t>(plat::kUnixEpochFileTime / kTicksPerMs);
}

std::int64_t GetUnixTime(const plat::FILETIME* fileTime) {
    return GetUnixTimeMs(fileTime) / 1000;
}

plat::FILETIME UnixTimeToFileTime(std::int64_t unixSeconds) {
    return plat::FILETIME{static_cast<std::uint64_t>((unixSeconds + 11644473600LL) * 10000000LL)};
}

void CTickTimer::Restart() {
    m_start = GetTickCount64Ms();
    m_expired = false;
}

bool CTickTimer::CheckExpired(bool take, std::int64_t intervalMs) {
    // With a start at 1000 and an interval of 500, tick 1500 is still in time and 1501 expires; an
    // interval of 0 or less marks nothing new.
    if (intervalMs > 0 && GetTickCount64Ms() - m_start > static_cast<std::uint64_t>(intervalMs)) {
        m_expired = true;
    }
    return TakeExpired(take);
}

bool CTickTimer::TakeExpired(bool take) {
    // Taking clears only the mark, not m_start, so the next CheckExpired past the interval marks
    // it again until Restart.
    const bool expired = m_expired;
    if (take) {
        m_expired = false;
    }
    return expired;
}
