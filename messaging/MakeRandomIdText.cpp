/*
 * Draws two random bytes at a time until they form a usable id.
 */
#include "messaging/MakeRandomIdText.h"

#include <openssl/rand.h>

#include <cstdint>

namespace MESSAGING {

std::string MakeRandomIdText() {
    constexpr unsigned kLargest = 32766;
    unsigned value = 0;
    while (value == 0 || value > kLargest) {
        std::uint8_t bytes[2] = {};
        if (RAND_bytes(bytes, sizeof bytes) != 1) {
            return {};
        }
        // Bytes 0x34 and 0x12 give 0x1234, so 4660 is returned; 0 or 40000 would draw again.
        value = static_cast<unsigned>(bytes[0]) | static_cast<unsigned>(bytes[1]) << 8;
    }
    return std::to_string(value);
}

}  // namespace MESSAGING
