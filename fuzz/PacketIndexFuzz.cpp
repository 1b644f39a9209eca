// The index text of a received media packet. An accepted text is all digits and names the number it was read as;
// a rejected one is not a decimal number of 32 bits.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "session/PacketIndex.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::uint32_t index = 0;
    const bool accepted = session::ParsePacketIndex(text, index);
    const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    if (accepted && !digits) {
        std::abort();
    }
    if (digits && text.size() < 20) {
        const unsigned long long value = std::stoull(text);
        if (accepted != (value <= UINT32_MAX) || (accepted && value != index)) {
            std::abort();
        }
    }
    return 0;
}
