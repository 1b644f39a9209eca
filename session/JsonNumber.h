#pragma once

#include <json/value.h>

#include <cstdint>

namespace session {

// A number of any kind in a pushed command as an int: integers and real numbers (truncated) held inside the int
// range, a boolean as 0 or 1, anything else 0. jsoncpp's own conversion throws beyond the range.
int ClampedInt(const Json::Value& value);
// The same held inside the range of a 32-bit unsigned number.
std::uint32_t ClampedUInt(const Json::Value& value);

}  // namespace session
