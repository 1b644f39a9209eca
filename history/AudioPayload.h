#pragma once

#include <cstdint>
#include <vector>

#include "foundation/SharedBytes.h"

// A stored voice payload: the records of its packets, the codec's stream header first, each a 4-byte
// little-endian head (low 16 bits the byte length, high 16 bits the duration in milliseconds) and the bytes.
struct AudioPayload {
    SharedBytes bytes;
    std::uint32_t size = 0;
};

// One recorded packet of a voice message.
struct AudioPacketRecord {
    SharedBytes bytes;
    std::uint32_t length = 0;
    std::uint32_t durationMs = 0;
};

namespace history {

// The payload of `packets` in their order. A packet whose length or duration does not fit its 16 bits of the head
// (or whose bytes are fewer than its length) is left out with a log line: a wrong head would misplace every record
// after it. Empty with size 0 when nothing is left.
AudioPayload BuildAudioPayload(const std::vector<AudioPacketRecord>& packets);

}  // namespace history
