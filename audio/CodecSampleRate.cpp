/*
 * Rounds a configured rate down to a supported one, so 22050 gives 16000, though anything under
 * 8000 is raised to 8000.
 */
#include "audio/CodecSampleRate.h"

namespace audio {

std::uint32_t CodecSampleRate(int rank, std::uint32_t samplesPerSecond) {
    if (samplesPerSecond != 0) {
        if (samplesPerSecond >= 24000) {
            return 24000;
        }
        return samplesPerSecond < 16000 ? 8000 : 16000;
    }
    if (rank == 100) {
        return 24000;
    }
    return rank < 20 ? 8000 : 16000;
}

}  // namespace audio
