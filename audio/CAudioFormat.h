#pragma once

#include <cstdint>

#include "platform/audio/WaveFormat.h"

// The sample format of a stream, copied by value between nodes. The codecs capture and play 16-bit mono.
struct CAudioFormat {
    CAudioFormat() = default;
    CAudioFormat(std::uint32_t bits, std::uint32_t channelCount, std::uint32_t rate, bool floating = false)
        : bitsPerSample(bits), channels(channelCount), sampleRate(rate), isFloat(floating) {}
    // A wave format carries no float flag, so the result is integer PCM.
    explicit CAudioFormat(const plat::WAVEFORMATEX& waveFormat);

    void Clear() { *this = CAudioFormat(); }
    plat::WAVEFORMATEX ToWaveFormat() const;
    std::uint32_t GetBytesPerSecond() const { return bitsPerSample / 8 * sampleRate * channels; }
    std::uint32_t GetBytesPerFrame() const { return bitsPerSample / 8 * channels; }

    bool operator==(const CAudioFormat& other) const = default;

    std::uint32_t bitsPerSample = 0;  // 8, 16, 24, 32 or 64
    std::uint32_t channels = 0;
    std::uint32_t sampleRate = 0;  // samples per second per channel
    bool isFloat = false;
};
