#pragma once

#include <cstdint>

namespace session {

// The supernodes' own port, as a service name for address lookups.
inline constexpr const char* kDefaultSupernodePortText = "28225";

// The same port as a number, parsed from the text once before the program starts.
std::uint16_t DefaultSupernodePort();

}  // namespace session
