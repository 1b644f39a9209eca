#pragma once

#include <memory>
#include <vector>

#include "platform/audio/IWaveConversion.h"
#include "platform/audio/PcmSamples.h"

struct SpeexResamplerState_;

namespace plat {

// The PCM converter: changes sample type and size, channel count and rate in one stream. Channels are kept when
// both sides have as many, mixed to their mean for a mono destination, and copied into every channel from a mono
// source; other channel changes are not offered. Rates go through SpeexDSP's resampler, whose state carries on
// from block to block.
class SpeexPcmConverter final : public IWaveConversion {
public:
    static bool Supports(const WaveFormatRecord& source, const WaveFormatRecord& destination);
    // Null when the formats are not supported or the resampler cannot be made.
    static std::unique_ptr<IWaveConversion> Open(const WaveFormatRecord& source, const WaveFormatRecord& destination);

    ~SpeexPcmConverter() override;
    SpeexPcmConverter(const SpeexPcmConverter&) = delete;
    SpeexPcmConverter& operator=(const SpeexPcmConverter&) = delete;

    // Only whole source blocks (sample frames) convert, so other sizes answer 0.
    DWORD SizeBySource(DWORD sourceBytes) const override;
    // Every whole source frame is used; a trailing part of a frame is left unused, or dropped on the last call.
    WaveConversionResult Convert(const BYTE* source, DWORD sourceLength, BYTE* destination, DWORD destinationLength,
                                 DWORD flags) override;

private:
    SpeexPcmConverter(const PcmLayout& source, const PcmLayout& destination, SpeexResamplerState_* resampler);

    unsigned WorkChannels() const;
    void Mix(const BYTE* source, DWORD frames);
    void Resample();
    void Queue(const std::vector<float>& values);
    DWORD Deliver(BYTE* destination, DWORD room);

    PcmLayout m_source;
    PcmLayout m_destination;
    SpeexResamplerState_* m_resampler;  // null while both rates are equal
    std::vector<float> m_mixed;         // interleaved, WorkChannels() per frame
    std::vector<float> m_resampled;
    std::vector<BYTE> m_pending;  // converted bytes that found no room yet
};

}  // namespace plat
