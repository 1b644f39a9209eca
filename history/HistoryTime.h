#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/kernel/Time.h"

namespace history {

// The JSON form of an item's time: its 8 bytes in memory order (the low 32-bit half first, each half
// little-endian) as 16 lower-case hexadecimal digits.
std::string FileTimeToHexText(plat::FILETIME time);
// False, with `time` untouched, unless `text` is exactly 16 hexadecimal digits.
bool HexTextToFileTime(std::string_view text, plat::FILETIME* time);

// The database keeps whole seconds since 1970-01-01 UTC (integer division, so earlier times round up).
std::int64_t FileTimeToStoredSeconds(plat::FILETIME time);
// Seconds beyond the FILETIMEs the program handles (1601 to about 30828) are taken at the nearest end.
plat::FILETIME StoredSecondsToFileTime(std::int64_t seconds);

}  // namespace history
