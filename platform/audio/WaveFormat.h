#pragma once

#include "platform/kernel/Types.h"

namespace plat {

constexpr WORD WAVE_FORMAT_PCM = 1;

// The description of a PCM wave format as the wave devices and the format converter take it.
struct WAVEFORMATEX {
    WORD wFormatTag = 0;
    WORD nChannels = 0;
    DWORD nSamplesPerSec = 0;
    DWORD nAvgBytesPerSec = 0;
    WORD nBlockAlign = 0;
    WORD wBitsPerSample = 0;
    WORD cbSize = 0;
};

}  // namespace plat
