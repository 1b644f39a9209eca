#pragma once

#include <optional>

#include "platform/audio/WaveFormatRecord.h"

namespace plat {

enum class SampleType { Integer, Float };

// How the samples of an uncompressed wave format are stored.
struct PcmLayout {
    SampleType type = SampleType::Integer;
    unsigned bytesPerSample = 0;
    unsigned channels = 0;
    DWORD rate = 0;

    unsigned BlockAlign() const { return bytesPerSample * channels; }
};

// Limits of the formats the converters take; beyond them filter lengths and block sizes would grow without bound.
constexpr unsigned kMaxPcmChannels = 8;
constexpr DWORD kMinPcmRate = 1000;
constexpr DWORD kMaxPcmRate = 768000;

// The layout of an integer PCM (8, 16, 24 or 32 bits), IEEE float (32 or 64 bits) or extensible format of either
// kind, whose block align is that of its samples and whose channels and rate lie within the limits; none for any
// other format.
std::optional<PcmLayout> DescribePcm(const WaveFormatRecord& record);

// One sample as a value in [-1, 1) for integers (scaled by their full range, exactly; 8-bit samples are
// unsigned), as it stands for floats.
double ReadSample(const BYTE* at, const PcmLayout& layout);
// Writes a value in the layout's sample type; integers are scaled, rounded and held to their range (a NaN is 0).
void WriteSample(BYTE* at, const PcmLayout& layout, float value);

}  // namespace plat
