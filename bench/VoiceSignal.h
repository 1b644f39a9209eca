#pragma once

#include <cstdint>
#include <vector>

#include "audio/CAudioFilter.h"

namespace bench {

// One second of a voice-like signal (a few harmonics with a slow tremolo) in capture buffers of `bufferMs`.
std::vector<AudioBufferDesc> OneSecondOfVoice(const CAudioFormat& format, std::uint32_t bufferMs);

}  // namespace bench
