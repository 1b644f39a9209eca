#pragma once

#include <cstdint>

#include "messaging/Piece.h"

namespace MESSAGING {

// The network statistics of a received message's store: positions, positions without a packet, and the jitter of
// the arrivals. An arrival earlier than its packet duration after the one before is carried into the next late
// one, so that a burst after a delay does not count twice.
struct NetworkStatistics {
    std::uint32_t total = 0;
    std::uint32_t lost = 0;
    int averageJitterMs = 0;
    int maxJitterMs = 0;
};

NetworkStatistics MeasureStore(const PieceStore& store, std::uint32_t packetDuration);

}  // namespace MESSAGING
