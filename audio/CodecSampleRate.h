#pragma once

#include <cstdint>

namespace audio {

// The rate a capture chain and its encoder run at, in Hz (8000, 16000 or 24000): a configured rate decides when
// it is not 0 (24000 or more gives 24000, below 16000 gives 8000); else the quality rank does (exactly 100 gives
// 24000, below 20 gives 8000). The controller and the Opus encoder share it so that they always agree.
std::uint32_t CodecSampleRate(int rank, std::uint32_t samplesPerSecond);

}  // namespace audio
