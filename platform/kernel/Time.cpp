/*
 * Converts between Unix milliseconds, 100-nanosecond file times and calendar fields. Dates go
 * through std::chrono as day numbers shifted to start in 1601, while the time of day is plain
 * arithmetic. The current time is taken from GetClock, so an installed virtual clock moves these
 * results too.
 */
#include "platform/kernel/Time.h"

#include <chrono>
#include <ctime>

#include "platform/kernel/Clock.h"

namespace plat {
namespace {

using namespace std::chrono;

constexpr std::int64_t kTicksPerMs = 10000;
constexpr std::int64_t kTicksPerDay = 864000000000LL;
// Days from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kEpochDays = 134774;

void FromUnixMs(std::int64_t unixMs, SYSTEMTIME* out) {
    // The unsigned sum also serves times before 1970: for -1 ms the cast wraps and adding the
    // epoch wraps back, giving 116444735999990000.
    FILETIME fileTime{static_cast<std::uint64_t>(unixMs * kTicksPerMs) + kUnixEpochFileTime};
    FileTimeToSystemTime(&fileTime, out);
}

}  // namespace

bool SystemTimeToFileTime(const SYSTEMTIME* in, FILETIME* out) {
    if (!in || !out || in->wYear < 1601 || in->wYear > 30827 || in->wHour > 23 || in->wMinute > 59 ||
        in->wSecond > 59 || in->wMilliseconds > 999) {
        return false;
    }
    const year_month_day date{year{in->wYear}, month{in->wMonth}, day{in->wDay}};
    // Catches what the range test above leaves out, such as month 13 or 30 February.
    if (!date.ok()) {
        return false;
    }
    // For example, 1970-01-02 00:00:01.500 gives 134775 days and 1500 ms, hence
    // 116445600015000000.
    const std::int64_t days = sys_days(date).time_since_epoch().count() + kEpochDays;
    const std::int64_t ms = ((in->wHour * 60LL + in->wMinute) * 60 + in->wSecond) * 1000 + in->wMilliseconds;
    out->value = static_cast<std::uint64_t>(days * kTicksPerDay + ms * kTicksPerMs);
    return true;
}

bool FileTimeToSystemTime(const FILETIME* in, SYSTEMTIME* out) {
    if (!in || !out || in->value > 0x7FFFFFFFFFFFFFFFULL) {
        return false;
    }
    const auto ticks = static_cast<std::int64_t>(in->value);
    const std::int64_t dayCount = ticks / kTicksPerDay;
    // Anything below a millisecond is dropped. The divisions below then peel off the fields:
    // 3723004 ms gives 4 ms, 3 s, 2 min and 1 h.
    std::int64_t ms = (ticks % kTicksPerDay) / kTicksPerMs;
    const sys_days date{days{dayCount - kEpochDays}};
    const year_month_day ymd{date};
    out->wYear = static_cast<WORD>(static_cast<int>(ymd.year()));
    out->wMonth = static_cast<WORD>(static_cast<unsigned>(ymd.month()));
    out->wDay = static_cast<WORD>(static_cast<unsigned>(ymd.day()));
    out->wDayOfWeek = static_cast<WORD>(weekday{date}.c_encoding());
    out->wMilliseconds = static_cast<WORD>(ms % 1000);
    ms /= 1000;
    out->wSecond = static_cast<WORD>(ms % 60);
    ms /= 60;
    out->wMinute = static_cast<WORD>(ms % 60);
    out->wHour = static_cast<WORD>(ms / 60);
    return true;
}

void GetSystemTime(SYSTEMTIME* systemTime) {
    FromUnixMs(GetClock().UnixMs(), systemTime);
}

void GetLocalTime(SYSTEMTIME* systemTime) {
    const std::int64_t unixMs = GetClock().UnixMs();
    const std::time_t seconds = unixMs / 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    // Shifts the instant by the zone's offset and breaks it down as if it were UTC: one hour east
    // adds 3600000 ms.
    FromUnixMs(unixMs + static_cast<std::int64_t>(local.tm_gmtoff) * 1000, systemTime);
}

void GetSystemTimeAsFileTime(FILETIME* fileTime) {
    fileTime->value = static_cast<std::uint64_t>(GetClock().UnixMs() * kTicksPerMs) + kUnixEpochFileTime;
}

}  // namespace plat
