#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// Integer samples of `Bytes` bytes, little-endian; 8-bit samples are unsigned around 128. Read and Write are
// ReadSample and WriteSample for this kind of sample.
template <unsigned Bytes>
struct IntegerSamples {
    static constexpr unsigned kBytes = Bytes;

    // The sample moved up to fill 32 bits, so that its top bit is the sign bit.
    static std::int32_t ReadInt32(const BYTE* at) {
        if constexpr (Bytes == 1) {
            return (static_cast<std::int32_t>(at[0]) - 128) * (1 << 24);
        } else {
            std::uint32_t value = 0;
            for (unsigned i = 0; i < Bytes; ++i) {
                value |= static_cast<std::uint32_t>(at[i]) << (8 * i);
            }
            return static_cast<std::int32_t>(value << (8 * (4 - Bytes)));
        }
    }

    static double Read(const BYTE* at) { return ReadInt32(at) / 2147483648.0; }

    static void Write(BYTE* at, float value) {
        constexpr double kFull = static_cast<double>(std::uint64_t{1} << (8 * Bytes - 1));
        // Held to the range before rounding, which ends where rounding first would.
        const double scaled = std::isnan(value) ? 0.0 : RoundHalfToEven(std::clamp(value * kFull, -kFull, kFull - 1));
        const auto sample = static_cast<std::int32_t>(scaled);
        if constexpr (Bytes == 1) {
            at[0] = static_cast<BYTE>(sample + 128);
        } else {
            for (unsigned i = 0; i < Bytes; ++i) {
                at[i] = static_cast<BYTE>(static_cast<std::uint32_t>(sample) >> (8 * i));
            }
        }
    }

private:
    // Rounds as nearbyint does in the default rounding mode, which this program never changes, but without a
    // library call per sample: adding 1.5 x 2^52 leaves no bits below the units, so taking it away again gives the
    // value rounded half to even. Exact for magnitudes below 2^51.
    static double RoundHalfToEven(double value) {
        constexpr double kShift = 6755399441055744.0;
        return (value + kShift) - kShift;
    }
};

// IEEE float samples of the type T (float or double).
template <class T>
struct FloatSamples {
    static constexpr unsigned kBytes = sizeof(T);

    static double Read(const BYTE* at) {
        T value;
        std::memcpy(&value, at, sizeof value);
        return value;
    }

    static void Write(BYTE* at, float value) {
        const T stored = value;
        std::memcpy(at, &stored, sizeof stored);
    }
};

// Calls `visit` with the samples class of the layout (IntegerSamples or FloatSamples), chosen once, so that a loop
// over a whole block inside `visit` reads and writes its samples without a call or a type test for each.
template <class Visit>
decltype(auto) VisitSamples(const PcmLayout& layout, Visit&& visit) {
    if (layout.type == SampleType::Float) {
        if (layout.bytesPerSample == 8) {
            return visit(FloatSamples<double>{});
        }
        return visit(FloatSamples<float>{});
    }
    switch (layout.bytesPerSample) {
        case 1:
            return visit(IntegerSamples<1>{});
        case 2:
            return visit(IntegerSamples<2>{});
        case 3:
            return visit(IntegerSamples<3>{});
        default:
            return visit(IntegerSamples<4>{});
    }
}

// Writes `frames` frames of `channels` samples of one kind, as VisitSamples hands it out; every sample of frame i
// is `value(i)`. Its arguments are values, so that the bytes it writes cannot alias the state of the loop.
template <class Samples, class Value>
void WriteFrames(BYTE* out, std::size_t frames, unsigned channels, Value value) {
    for (std::size_t i = 0; i < frames; ++i) {
        const float sample = value(i);
        for (unsigned channel = 0; channel < channels; ++channel) {
            Samples::Write(out, sample);
            out += Samples::kBytes;
        }
    }
}

}  // namespace plat
