/*
 * Describes a received packet as an audio buffer without copying its bytes.
 */
#include "messaging/MediaBuffer.h"

#include <algorithm>

namespace MESSAGING {

AudioBufferDesc MediaBuffer(const SharedBytes& payload, std::size_t length, std::uint32_t index, std::uint64_t tick,
                            int duration) {
    AudioBufferDesc buffer;
    if (payload && !payload->empty()) {
        // The aliasing constructor points at the bytes while sharing ownership of the whole
        // payload object, which keeps them valid.
        buffer.data = std::shared_ptr<std::uint8_t[]>(payload, payload->data());
        buffer.size = static_cast<std::uint32_t>(std::min(length, payload->size()));
    }
    buffer.index = index;
    buffer.time = tick;
    // A negative duration becomes 0, as the cast alone would make it huge.
    buffer.duration = static_cast<std::uint32_t>(std::max(duration, 0));
    return buffer;
}

}  // namespace MESSAGING
