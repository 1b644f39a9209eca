#pragma once

#include <string>
#include <string_view>

#include "platform/kernel/Time.h"

namespace plat {

// `fileTime` (UTC) in the local time zone; false when it lies beyond what the calendar conversion takes.
bool FileTimeToLocalSystemTime(const FILETIME& fileTime, SYSTEMTIME* localTime);

// The date of `time` in the user's short date form (the time locale of LC_ALL, LC_TIME or LANG; "%m/%d/%y" for the
// C locale). Empty when it cannot be formatted.
std::wstring GetShortDateText(const SYSTEMTIME& time);
// Hours and minutes of `time` in the user's form: "%I:%M %p" where the locale's time form has a 12-hour clock, else
// "%H:%M".
std::wstring GetTimeTextWithoutSeconds(const SYSTEMTIME& time);
// The time of `time` in the user's own time form, seconds included.
std::wstring GetTimeText(const SYSTEMTIME& time);
// The local date of `fileTime` (UTC) in the user's short form, `separator` and its local time, with or without the
// seconds; empty when a conversion fails.
std::wstring FormatLocalDateTime(const FILETIME& fileTime, std::wstring_view separator, bool withSeconds);

}  // namespace plat
