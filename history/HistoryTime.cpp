/*
 * Converts file times, counted in 100-nanosecond ticks since 1601, to and from hex text and Unix
 * seconds.
 */
#include "history/HistoryTime.h"

#include <algorithm>
#include <array>
#include <limits>

#include "foundation/Clocks.h"
#include "foundation/HexMd5.h"

namespace history {
namespace {

constexpr std::size_t kTimeBytes = 8;
constexpr std::int64_t kEpochDifferenceSeconds = 11644473600;
constexpr std::int64_t kTicksPerSecond = 10000000;

}  // namespace

std::string FileTimeToHexText(plat::FILETIME time) {
    std::array<std::uint8_t, kTimeBytes> bytes{};
    for (std::size_t i = 0; i < kTimeBytes; ++i) {
        // Least significant byte first on any machine: the value 1 gives 0100000000000000.
        bytes[i] = static_cast<std::uint8_t>(time.value >> (8 * i));
    }
    return foundation::HexEncode(bytes.data(), bytes.size());
}

bool HexTextToFileTime(std::string_view text, plat::FILETIME* time) {
    std::array<std::uint8_t, kTimeBytes> bytes{};
    // Exactly 16 digits are accepted; on failure the caller's time keeps its old value.
    if (text.size() != 2 * kTimeBytes || HexToBytes(text, bytes) != kTimeBytes) {
        return false;
    }
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < kTimeBytes; ++i) {
        value |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    }
    time->value = value;
    return true;
}

std::int64_t FileTimeToStoredSeconds(plat::FILETIME time) {
    return GetUnixTime(&time);
}

plat::FILETIME StoredSecondsToFileTime(std::int64_t seconds) {
    // The last second whose tick count since 1601 still fits a signed 64-bit number: 922337203685
    // - 11644473600 = 910692730085. Later seconds are clamped to it, and seconds before 1601 to
    // the start of 1601.
    constexpr std::int64_t kLatest =
        std::numeric_limits<std::int64_t>::max() / kTicksPerSecond - kEpochDifferenceSeconds;
    return UnixTimeToFileTime(std::clamp(seconds, -kEpochDifferenceSeconds, kLatest));
}

}  // namespace history
