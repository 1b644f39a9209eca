#pragma once

#include <cstdint>

namespace net {

// The due tick of what never falls due by itself: the supernode link's receiving thread then waits without a
// deadline.
constexpr std::uint64_t kNeverDue = UINT64_MAX;

}  // namespace net
