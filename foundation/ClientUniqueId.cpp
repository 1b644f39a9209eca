/*
 * Makes client ids from a fresh UUID, falling back to pseudo-random digits when the UUID text
 * comes back empty.
 */
#include "foundation/ClientUniqueId.h"

#include <random>

#include "foundation/Clocks.h"
#include "foundation/Guid.h"

std::string foundation::MakeClientUniqueId() {
    std::string id = GuidToStringA(nullptr, false);
    return id.empty() ? foundation::MakeFallbackUniqueId(GetTickCount64Ms(nullptr)) : id;
}

// The seed alone determines the digits, so equal seeds give equal ids.
std::string foundation::MakeFallbackUniqueId(std::uint64_t seed) {
    constexpr const char* kDigits = "0123456789ABCDEF";
    std::mt19937_64 generator(seed);
    std::uniform_int_distribution<int> digit(0, 15);
    std::string id(32, '0');
    for (char& c : id) {
        c = kDigits[digit(generator)];
    }
    return id;
}
