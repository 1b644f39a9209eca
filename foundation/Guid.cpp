/*
 * Formats GUIDs and makes identifiers for history items. GuidToStringA wraps FormatGuid with a
 * buffer of fitting size, while GenerateUniqueId uses no GUID and builds its text from a counter
 * and two clocks.
 */
#include "foundation/Guid.h"

#include <fmt/printf.h>
#include <openssl/rand.h>

#include <atomic>
#include <cstdint>

#include "foundation/Clocks.h"
#include "platform/kernel/Time.h"

namespace {

std::uint32_t RandomCounterStart() {
    std::uint32_t start = 0;
    RAND_bytes(reinterpret_cast<unsigned char*>(&start), sizeof start);
    return start;
}

}  // namespace

bool FormatGuid(const plat::GUID* guid, char* buffer, std::size_t length, bool upper) {
    if (!buffer || length == 0) {
        return false;
    }
    // Declared outside the branch because `guid` may point to it until the text is formatted.
    plat::GUID fresh;
    if (!guid) {
        if (!plat::CoCreateGuid(&fresh)) {
            buffer[0] = '\0';
            return false;
        }
        guid = &fresh;
    }
    constexpr const char* kDashed = "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X";
    constexpr const char* kPlain = "%08x%04x%04x%02x%02x%02x%02x%02x%02x%02x%02x";
    const auto& b = guid->Data4;
    const std::string text = fmt::sprintf(upper ? kDashed : kPlain, guid->Data1, guid->Data2, guid->Data3, b[0], b[1],
                                          b[2], b[3], b[4], b[5], b[6], b[7]);
    // std::string::copy adds no terminator, so one place is kept for it: a length of 9 gives the
    // first 8 digits.
    const std::size_t written = text.copy(buffer, length - 1);
    buffer[written] = '\0';
    return true;
}

std::string GuidToStringA(const plat::GUID* guid, bool upper) {
    // The longer, dashed form takes 36 characters and the terminator.
    char buffer[37];
    return FormatGuid(guid, buffer, sizeof buffer, upper) ? std::string(buffer) : std::string();
}

std::string GenerateUniqueId() {
    static std::atomic<std::uint32_t> counter{RandomCounterStart()};
    // The atomic step gives concurrent calls different numbers, so identifiers made within the
    // same clock tick still differ.
    const std::uint32_t sequence = counter.fetch_add(1) + 1;
    plat::FILETIME now;
    plat::GetSystemTimeAsFileTime(&now);
    const auto tick = static_cast<std::uint32_t>(GetTickCount64Ms());
    return fmt::sprintf("%08x%08x%08x%08x", sequence, static_cast<std::uint32_t>(now.value >> 32),
                        static_cast<std::uint32_t>(now.value), tick);
}
