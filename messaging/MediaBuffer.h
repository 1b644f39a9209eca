#pragma once

#include <cstddef>
#include <cstdint>

#include "audio/AudioBufferDesc.h"
#include "foundation/SharedBytes.h"

namespace MESSAGING {

// A received media packet as a message takes it: the payload shared, a length beyond it cut to it, no payload for
// an empty one; arrived at `tick`.
AudioBufferDesc MediaBuffer(const SharedBytes& payload, std::size_t length, std::uint32_t index, std::uint64_t tick,
                            int duration);

}  // namespace MESSAGING
