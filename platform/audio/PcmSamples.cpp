/*
 * Turns a wave format record into the layout its samples are stored in, and reads or writes single
 * samples in that layout. DescribePcm takes the sample type from the format tag or the sub-format
 * and gives a layout only when size, channels, rate and block align all agree. ReadSample and
 * WriteSample go through VisitSamples, which picks the samples class anew on each call, so loops
 * over a block do better to call it once themselves.
 */
#include "platform/audio/PcmSamples.h"

#include <algorithm>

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

}  // namespace

std::optional<PcmLayout> DescribePcm(const WaveFormatRecord& record) {
    const WAVEFORMATEX& format = record.format;
    const std::optional<SampleType> type = SampleTypeOf(record);
    // The type is tested first because the size check dereferences it.
    if (!type || !IsSampleSize(*type, format.wBitsPerSample) || format.nChannels == 0 ||
        format.nChannels > kMaxPcmChannels || format.nSamplesPerSec < kMinPcmRate ||
        format.nSamplesPerSec > kMaxPcmRate) {
        return std::nullopt;
    }
    PcmLayout layout{*type, format.wBitsPerSample / 8u, format.nChannels, format.nSamplesPerSec};
    // Refuses samples padded to a wider container: 24-bit stereo needs a block align of 3 * 2 = 6,
    // so one of 8 gives no layout. The division by 8 above is exact, as the sizes let through are
    // whole bytes.
    if (format.nBlockAlign != layout.BlockAlign()) {
        return std::nullopt;
    }
    return layout;
}

double ReadSample(const BYTE* at, const PcmLayout& layout) {
    return VisitSamples(layout, [at](auto samples) { return samples.Read(at); });
}

void WriteSample(BYTE* at, const PcmLayout& layout, float value) {
    VisitSamples(layout, [at, value](auto samples) { samples.Write(at, value); });
}

}  // namespace plat
