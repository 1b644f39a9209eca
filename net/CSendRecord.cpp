/*
 * Works out how many sends a message gets from its time-out.
 */
#include "net/CSendRecord.h"

#include <algorithm>

namespace {
constexpr std::uint32_t kDefaultTimeoutMs = 16000;
}  // namespace

// Whole intervals count: 0 becomes 16000 and gives 8 sends, 5000 gives 2, and 1500 rounds down to
// 0 and is raised to 1.
std::uint32_t CSendRecord::MaxSendsFor(std::uint32_t timeoutMs) {
    const std::uint32_t timeout = timeoutMs == 0 ? kDefaultTimeoutMs : timeoutMs;
    return std::max<std::uint32_t>(timeout / kResendIntervalMs, 1);
}
