#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio/PcmSamples.h"

namespace test {

// A sine of `frequency` Hz with peak `amplitude` (1 is full scale), `frames` samples at `rate`.
std::vector<float> Sine(double frequency, double amplitude, unsigned rate, std::size_t frames);

// 16-bit mono PCM bytes of a square wave of `magnitude`: its level is the magnitude, whatever a detector's attack.
std::vector<std::uint8_t> SteadyTone(std::int16_t magnitude, std::size_t bytes);

// A row of a table of format pairs a converter does or does not take.
struct FormatPairCase {
    const char* name;
    plat::WaveFormatRecord from;
    plat::WaveFormatRecord to;
    bool supported;
};

// IEEE float samples of `bits` (32 or 64) with block align and byte rate to match.
plat::WAVEFORMATEX FloatFormat(plat::WORD bits, plat::WORD channels, plat::DWORD rate);

// The extensible form of integer PCM with the given sub-format (valid bits = bits, no channel mask).
plat::WaveFormatRecord ExtensibleFormat(plat::WORD bits, plat::WORD channels, plat::DWORD rate,
                                        const plat::SubFormat& subFormat);

// Stores each value into every channel of one frame of `layout`.
std::vector<std::uint8_t> EncodeFrames(const std::vector<float>& values, const plat::PcmLayout& layout);
// One channel of whole frames as values.
std::vector<float> DecodeChannel(const std::uint8_t* bytes, std::size_t size, const plat::PcmLayout& layout,
                                 unsigned channel = 0);

// Frequency from the rising zero crossings (interpolated) of `values`.
double EstimateFrequency(const std::vector<float>& values, unsigned rate);
double RmsDb(const std::vector<float>& values);
// The values without `head` and `tail` samples at the ends, where filters settle.
std::vector<float> Middle(const std::vector<float>& values, std::size_t head, std::size_t tail);

}  // namespace test
