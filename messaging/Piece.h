#pragma once

#include <cstdint>
#include <deque>
#include <memory>

namespace MESSAGING {

// One encoded (possibly enciphered) packet of a voice message, copied by value; copies share the payload. An
// empty payload stands for a packet not (yet) received.
struct PIECE {
    bool HasPayload() const { return payload && length != 0; }

    std::shared_ptr<std::uint8_t[]> payload;
    std::uint32_t length = 0;
    std::uint32_t duration = 0;  // ms of audio
    std::uint32_t index = 0;
    std::uint64_t time = 0;  // ms tick of arrival (incoming) or of the hand-over (outgoing)
};

// Indexed by packet index for an incoming message; the queue of packets waiting to be sent for an outgoing one.
using PieceStore = std::deque<PIECE>;

}  // namespace MESSAGING
