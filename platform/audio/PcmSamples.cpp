#include "platform/audio/PcmSamples.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace plat {

namespace {

std::optional<SampleType> SampleTypeOf(const WaveFormatRecord& record) {
    switch (record.format.wFormatTag) {
        case WAVE_FORMAT_PCM:
            return SampleType::Integer;
        case WAVE_FORMAT_IEEE_FLOAT:
            return SampleType::Float;
        case WAVE_FORMAT_EXTENSIBLE:
            if (const BYTE* subFormat = ExtensibleSubFormat(record)) {
                if (std::equal(KSDATAFORMAT_SUBTYPE_PCM.begin(), KSDATAFORMAT_SUBTYPE_PCM.end(), subFormat)) {
                    return SampleType::Integer;
                }
                if (std::equal(KSDATAFORMAT_SUBTYPE_IEEE_FLOAT.begin(), KSDATAFORMAT_SUBTYPE_IEEE_FLOAT.end(),
                               subFormat)) {
                    return SampleType::Float;
                }
            }
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

bool IsSampleSize(SampleType type, unsigned bits) {
    if (type == SampleType::Float) {
        return bits == 32 || bits == 64;
    }
    return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

std::int32_t ReadInteger(const BYTE* at, unsigned bytes) {
    std::uint32_t value = 0;
    for (unsigned i = 0; i < bytes; ++i) {
        value |= static_cast<std::uint32_t>(at[i]) << (8 * (4 - bytes + i));
    }
    return static_cast<std::int32_t>(value);  // the sample's top bit is the sign bit now
}

}  // namespace

std::optional<PcmLayout> DescribePcm(const WaveFormatRecord& record) {
    const WAVEFORMATEX& format = record.format;
    const std::optional<SampleType> type = SampleTypeOf(record);
    if (!type || !IsSampleSize(*type, format.wBitsPerSample) || format.nChannels == 0 ||
        format.nChannels > kMaxPcmChannels || format.nSamplesPerSec < kMinPcmRate ||
        format.nSamplesPerSec > kMaxPcmRate) {
        return std::nullopt;
    }
    PcmLayout layout{*type, format.wBitsPerSample / 8u, format.nChannels, format.nSamplesPerSec};
    if (format.nBlockAlign != layout.BlockAlign()) {
        return std::nullopt;
    }
    return layout;
}

double ReadSample(const BYTE* at, const PcmLayout& layout) {
    if (layout.type == SampleType::Float) {
        if (layout.bytesPerSample == 8) {
            double value;
            std::memcpy(&value, at, sizeof value);
            return value;
        }
        float value;
        std::memcpy(&value, at, sizeof value);
        return value;
    }
    if (layout.bytesPerSample == 1) {
        return (static_cast<int>(at[0]) - 128) / 128.0;
    }
    return ReadInteger(at, layout.bytesPerSample) / 2147483648.0;
}

void WriteSample(BYTE* at, const PcmLayout& layout, float value) {
    if (layout.type == SampleType::Float) {
        if (layout.bytesPerSample == 8) {
            const double wide = value;
            std::memcpy(at, &wide, sizeof wide);
        } else {
            std::memcpy(at, &value, sizeof value);
        }
        return;
    }
    const unsigned bits = 8 * layout.bytesPerSample;
    const double full = std::ldexp(1.0, static_cast<int>(bits) - 1);
    const double scaled = std::isnan(value) ? 0.0 : std::clamp(std::nearbyint(value * full), -full, full - 1);
    const auto sample = static_cast<std::int64_t>(scaled);
    if (bits == 8) {
        at[0] = static_cast<BYTE>(sample + 128);
        return;
    }
    for (unsigned i = 0; i < layout.bytesPerSample; ++i) {
        at[i] = static_cast<BYTE>(static_cast<std::uint64_t>(sample) >> (8 * i));
    }
}

}  // namespace plat
