#pragma once

#include <cstdint>

#include "platform/kernel/Types.h"

namespace plat {

// 100-nanosecond intervals since 1601-01-01 UTC.
struct FILETIME {
    std::uint64_t value = 0;
};

// A broken-down calendar time; UTC unless a caller says otherwise.
struct SYSTEMTIME {
    WORD wYear = 0;
    WORD wMonth = 0;      // 1..12
    WORD wDayOfWeek = 0;  // 0 Sunday .. 6 Saturday; ignored on input
    WORD wDay = 0;
    WORD wHour = 0;
    WORD wMinute = 0;
    WORD wSecond = 0;
    WORD wMilliseconds = 0;
};

// FILETIME of 1970-01-01 00:00:00 UTC.
constexpr std::uint64_t kUnixEpochFileTime = 116444736000000000ULL;

// Fails for fields out of range (month 1..12, day within its month, hour < 24, ...) and years before 1601 or
// after 30827.
bool SystemTimeToFileTime(const SYSTEMTIME* systemTime, FILETIME* fileTime);
bool FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime);

// Now, from the layer's clock: in UTC, and in the local time zone.
void GetSystemTime(SYSTEMTIME* systemTime);
void GetLocalTime(SYSTEMTIME* systemTime);
void GetSystemTimeAsFileTime(FILETIME* fileTime);

}  // namespace plat
