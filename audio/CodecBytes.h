#pragma once

#include <cstdint>
#include <vector>

#include "audio/AudioHeaderDesc.h"

namespace audio {

// Copies of codec output into the shared byte runs that travel down a chain. A zero count gives an empty run.
AudioHeaderDesc CopyBytes(const void* data, std::uint32_t length);
AudioHeaderDesc CopySamples(const std::vector<std::int16_t>& samples, std::size_t count);

}  // namespace audio
