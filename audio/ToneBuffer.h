#pragma once

#include <cstdint>
#include <vector>

namespace audio {

// A 1000 Hz tone of `ms` milliseconds, 16-bit mono at 32000 Hz: one period of 32 samples per millisecond, sample i
// of a period truncated from sin(2 pi i / 32) x 23166. 0 ms gives an empty buffer.
std::vector<std::uint8_t> BuildToneBuffer(std::uint32_t ms);

}  // namespace audio
