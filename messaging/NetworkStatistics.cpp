/*
 * Walks the store once, counting positions without payload and measuring how late each arrival is
 * against the one before.
 */
#include "messaging/NetworkStatistics.h"

#include <algorithm>

namespace MESSAGING {

NetworkStatistics MeasureStore(const PieceStore& store, std::uint32_t packetDuration) {
    NetworkStatistics statistics;
    statistics.total = static_cast<std::uint32_t>(store.size());
    std::int64_t carry = 0;
    std::int64_t sum = 0;
    std::int64_t count = 0;
    std::int64_t largest = 0;
    std::uint64_t previous = 0;
    for (const PIECE& piece : store) {
        if (!piece.HasPayload()) {
            ++statistics.lost;
        }
        // A position without an arrival time leaves `previous` alone, so the next difference spans
        // the gap.
        if (piece.time == 0) {
            continue;
        }
        if (previous != 0) {
            // With 20 ms packets arriving at 1000, 1050, 1060 and 1090, d is 30, -10 and 10. The
            // -10 counts as 0 and cancels the later 10, giving a maximum of 30 and an average of
            // 10.
            std::int64_t d =
                static_cast<std::int64_t>(piece.time) - packetDuration - static_cast<std::int64_t>(previous);
            if (d > 0) {
                d += carry;
                carry = 0;
            }
            if (d < 0) {
                carry = d;
                d = 0;
            }
            largest = std::max(largest, d);
            sum += d;
            ++count;
        }
        previous = piece.time;
    }
    statistics.maxJitterMs = static_cast<int>(largest);
    statistics.averageJitterMs = count == 0 ? 0 : static_cast<int>(sum / count);
    return statistics;
}

}  // namespace MESSAGING
