#pragma once

#include <cstdint>
#include <string_view>

#include "platform/kernel/Time.h"

// Calendar arithmetic on UTC SYSTEMTIME values, carried out on FILETIME so that month and year ends need no
// special cases.

// Copies `source` into `destination` and moves the copy by the (possibly negative) amounts. False when either
// pointer is null or a conversion fails (the destination then holds the plain copy).
bool AddToSystemTime(const plat::SYSTEMTIME* source, plat::SYSTEMTIME* destination, std::int32_t hours,
                     std::int32_t minutes, std::int32_t seconds);
// 1 when a is earlier than b, -1 when later, 0 when equal, when either is null or when a cannot be converted;
// 1 when only b cannot be converted.
int CompareSystemTime(const plat::SYSTEMTIME* a, const plat::SYSTEMTIME* b);

bool SystemTimeIsLater(const plat::SYSTEMTIME& a, const plat::SYSTEMTIME& b);
plat::SYSTEMTIME SystemTimePlus(const plat::SYSTEMTIME& a, std::int32_t hours, std::int32_t minutes,
                                std::int32_t seconds);

namespace foundation {

plat::SYSTEMTIME SystemTimeMinus(const plat::SYSTEMTIME& a, std::int32_t hours, std::int32_t minutes,
                                 std::int32_t seconds);
// Move `a` in place and return a copy of the result.
plat::SYSTEMTIME SystemTimeAdvance(plat::SYSTEMTIME& a, std::int32_t hours, std::int32_t minutes, std::int32_t seconds);
plat::SYSTEMTIME SystemTimeRetreat(plat::SYSTEMTIME& a, std::int32_t hours, std::int32_t minutes, std::int32_t seconds);

}  // namespace foundation

// Whole seconds from b to a; 0 when either cannot be converted.
std::int64_t SystemTimeDiffSeconds(const plat::SYSTEMTIME& a, const plat::SYSTEMTIME& b);

// Reads "YYYY-MM-DD HH:MM:SS" by fixed positions (separators are not examined, so the EXIF form with colons in
// the date passes). Fails below 19 characters, before 1970, for a month above 12 or an invalid date.
bool ParseDateTimeText(std::string_view text, plat::FILETIME* fileTime);
bool ParseDateTimeText(std::wstring_view text, plat::FILETIME* fileTime);
// Accepts exactly 10 (date, midnight) or 19 characters.
bool ParseDateText(plat::FILETIME* fileTime, std::wstring_view text);

namespace plat {

// Comparisons of SYSTEMTIME values, in the namespace of the type so that every caller finds them.
inline bool operator<(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return CompareSystemTime(&b, &a) < 0;
}
inline bool operator>(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return SystemTimeIsLater(a, b);
}
inline bool operator>=(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return CompareSystemTime(&b, &a) >= 0;
}
inline bool operator<=(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return CompareSystemTime(&b, &a) < 1;
}
inline bool operator==(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return CompareSystemTime(&a, &b) == 0;
}
inline bool operator!=(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return !(a == b);
}

}  // namespace plat
