#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/audio/PcmSamples.h"

struct SpeexResamplerState_;

// The resampler's second converter, beside the PCM converter: reduces the input to 16-bit mono (its first
// channel), resamples that with speexdsp (one channel, quality 8, 16-bit processing) and writes each sample into
// every channel of the output format. Its state carries on from block to block. Used under its owner's lock.
class CSpeexResampler {
public:
    CSpeexResampler(const plat::WaveFormatRecord& input, const plat::WaveFormatRecord& output);
    ~CSpeexResampler();
    CSpeexResampler(const CSpeexResampler&) = delete;
    CSpeexResampler& operator=(const CSpeexResampler&) = delete;

    // The output room for `inputBytes`: scaled by the sample sizes, the mono/stereo change and the rates, plus
    // 15, rounded down to a multiple of 4.
    std::uint32_t OutputCapacity(std::uint32_t inputBytes) const;
    // Converts whole input frames; output beyond `capacity` is dropped. Returns the bytes written (0 when either
    // format is not PCM the converter can read or write).
    std::uint32_t Convert(const plat::BYTE* data, std::uint32_t bytes, plat::BYTE* out, std::uint32_t capacity);

private:
    void ReduceToMono16(const plat::BYTE* data, std::uint32_t frames);
    void WriteFrames(plat::BYTE* out, std::uint32_t frames);

    std::optional<plat::PcmLayout> m_input;
    std::optional<plat::PcmLayout> m_output;
    SpeexResamplerState_* m_state = nullptr;
    std::vector<std::int16_t> m_mono;
    std::vector<std::int16_t> m_work;
};
