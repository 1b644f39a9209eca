#pragma once

#include <cstdint>
#include <string>

namespace foundation {

// The client's unique id: a new UUID as 32 lower-case hexadecimal digits without dashes; when none can be made,
// MakeFallbackUniqueId seeded with the tick count.
std::string MakeClientUniqueId();

// 32 hexadecimal digits (0-9, A-F) drawn from a generator seeded with `seed`.
std::string MakeFallbackUniqueId(std::uint64_t seed);

}  // namespace foundation
