/*
 * Fills a GUID from sixteen random bytes, leaving it untouched on failure.
 */
#include "platform/system/Guid.h"

#include <openssl/rand.h>

#include <array>
#include <cstring>

namespace plat {

bool CoCreateGuid(GUID* guid) {
    std::array<unsigned char, 16> bytes;
    if (!guid || RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        return false;
    }
    std::memcpy(&guid->Data1, &bytes[0], 4);
    std::memcpy(&guid->Data2, &bytes[4], 2);
    std::memcpy(&guid->Data3, &bytes[6], 2);
    std::memcpy(guid->Data4, &bytes[8], 8);
    // The top four bits become the version: 0xABCD turns into 0x4BCD.
    guid->Data3 = static_cast<WORD>((guid->Data3 & 0x0FFF) | 0x4000);
    // The top two bits become binary 10: 0xFF turns into 0xBF.
    guid->Data4[0] = static_cast<BYTE>((guid->Data4[0] & 0x3F) | 0x80);
    return true;
}

}  // namespace plat
