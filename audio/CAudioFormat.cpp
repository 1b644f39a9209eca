/*
 * Converts a sample format to and from the platform's PCM wave format record, deriving the frame
 * size and byte rate.
 */
#include "audio/CAudioFormat.h"

CAudioFormat::CAudioFormat(const plat::WAVEFORMATEX& waveFormat)
    : bitsPerSample(waveFormat.wBitsPerSample), channels(waveFormat.nChannels), sampleRate(waveFormat.nSamplesPerSec) {}

plat::WAVEFORMATEX CAudioFormat::ToWaveFormat() const {
    plat::WAVEFORMATEX waveFormat;
    waveFormat.wFormatTag = plat::WAVE_FORMAT_PCM;
    waveFormat.nChannels = static_cast<plat::WORD>(channels);
    waveFormat.nSamplesPerSec = sampleRate;
    waveFormat.wBitsPerSample = static_cast<plat::WORD>(bitsPerSample);
    // 16 bits and 2 channels give 4 bytes a frame, and so 176400 bytes a second at 44100.
    waveFormat.nBlockAlign = static_cast<plat::WORD>(bitsPerSample * channels / 8);
    waveFormat.nAvgBytesPerSec = waveFormat.nBlockAlign * sampleRate;
    waveFormat.cbSize = 0;
    return waveFormat;
}
