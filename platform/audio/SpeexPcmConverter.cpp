#include "platform/audio/SpeexPcmConverter.h"

#include <speex/speex_resampler.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace plat {

namespace {

constexpr int kQuality = 8;
// Frames a block may produce beyond its share of the rate ratio: the resampler's phase carries fractions of a
// frame from block to block.
constexpr DWORD kSpareFrames = 4;

std::uint64_t FramesFor(std::uint64_t frames, DWORD fromRate, DWORD toRate) {
    return (frames * toRate + fromRate - 1) / fromRate;
}

}  // namespace

bool SpeexPcmConverter::Supports(const WaveFormatRecord& source, const WaveFormatRecord& destination) {
    const std::optional<PcmLayout> from = DescribePcm(source);
    const std::optional<PcmLayout> to = DescribePcm(destination);
    return from && to && (from->channels == to->channels || from->channels == 1 || to->channels == 1);
}

std::unique_ptr<IWaveConversion> SpeexPcmConverter::Open(const WaveFormatRecord& source,
                                                         const WaveFormatRecord& destination) {
    if (!Supports(source, destination)) {
        return nullptr;
    }
    const PcmLayout from = *DescribePcm(source);
    const PcmLayout to = *DescribePcm(destination);
    SpeexResamplerState_* resampler = nullptr;
    if (from.rate != to.rate) {
        int error = RESAMPLER_ERR_SUCCESS;
        resampler = speex_resampler_init(std::min(from.channels, to.channels), from.rate, to.rate, kQuality, &error);
        if (resampler == nullptr) {
            return nullptr;
        }
    }
    return std::unique_ptr<IWaveConversion>(new SpeexPcmConverter(from, to, resampler));
}

SpeexPcmConverter::SpeexPcmConverter(const PcmLayout& source, const PcmLayout& destination,
                                     SpeexResamplerState_* resampler)
    : m_source(source), m_destination(destination), m_resampler(resampler) {}

SpeexPcmConverter::~SpeexPcmConverter() {
    if (m_resampler != nullptr) {
        speex_resampler_destroy(m_resampler);
    }
}

DWORD SpeexPcmConverter::SizeBySource(DWORD sourceBytes) const {
    const DWORD frames = sourceBytes / m_source.BlockAlign();
    if (frames == 0 || sourceBytes % m_source.BlockAlign() != 0) {
        return 0;
    }
    const std::uint64_t bytes =
        (FramesFor(frames, m_source.rate, m_destination.rate) + kSpareFrames) * m_destination.BlockAlign();
    return bytes > std::numeric_limits<DWORD>::max() ? 0 : static_cast<DWORD>(bytes);
}

WaveConversionResult SpeexPcmConverter::Convert(const BYTE* source, DWORD sourceLength, BYTE* destination,
                                                DWORD destinationLength, DWORD flags) {
    const DWORD frames = sourceLength / m_source.BlockAlign();
    if (frames > 0) {
        Mix(source, frames);
        Resample();
        const std::vector<float>& samples = m_resampler != nullptr ? m_resampled : m_mixed;
        const unsigned work = WorkChannels();
        const std::size_t start = m_pending.size();
        m_pending.resize(start + samples.size() / work * m_destination.BlockAlign());
        BYTE* out = m_pending.data() + start;
        for (std::size_t frame = 0; frame < samples.size() / work; ++frame) {
            for (unsigned channel = 0; channel < m_destination.channels; ++channel) {
                WriteSample(out, m_destination, samples[frame * work + (work == 1 ? 0 : channel)]);
                out += m_destination.bytesPerSample;
            }
        }
    }
    const DWORD used = (flags & ACM_STREAMCONVERTF_END) != 0 ? sourceLength : frames * m_source.BlockAlign();
    return {used, Deliver(destination, destinationLength)};
}

unsigned SpeexPcmConverter::WorkChannels() const {
    return std::min(m_source.channels, m_destination.channels);
}

// Reads the frames into floats with the working channel count: a mono destination takes the mean of the source's
// channels.
void SpeexPcmConverter::Mix(const BYTE* source, DWORD frames) {
    const unsigned work = WorkChannels();
    m_mixed.resize(static_cast<std::size_t>(frames) * work);
    for (DWORD frame = 0; frame < frames; ++frame) {
        const BYTE* in = source + static_cast<std::size_t>(frame) * m_source.BlockAlign();
        if (work == m_source.channels) {
            for (unsigned channel = 0; channel < work; ++channel) {
                m_mixed[frame * work + channel] =
                    static_cast<float>(ReadSample(in + channel * m_source.bytesPerSample, m_source));
            }
        } else {
            double sum = 0;
            for (unsigned channel = 0; channel < m_source.channels; ++channel) {
                sum += ReadSample(in + channel * m_source.bytesPerSample, m_source);
            }
            m_mixed[frame] = static_cast<float>(sum / m_source.channels);
        }
    }
}

void SpeexPcmConverter::Resample() {
    if (m_resampler == nullptr) {
        return;
    }
    const unsigned work = WorkChannels();
    const std::size_t frames = m_mixed.size() / work;
    m_resampled.resize((FramesFor(frames, m_source.rate, m_destination.rate) + kSpareFrames) * work);
    std::size_t consumed = 0;
    std::size_t produced = 0;
    while (consumed < frames) {
        auto inLength = static_cast<spx_uint32_t>(frames - consumed);
        auto outLength = static_cast<spx_uint32_t>(m_resampled.size() / work - produced);
        if (speex_resampler_process_interleaved_float(m_resampler, m_mixed.data() + consumed * work, &inLength,
                                                      m_resampled.data() + produced * work,
                                                      &outLength) != RESAMPLER_ERR_SUCCESS) {
            break;
        }
        consumed += inLength;
        produced += outLength;
        if (inLength == 0) {
            m_resampled.resize(m_resampled.size() + kSpareFrames * work);
        }
    }
    m_resampled.resize(produced * work);
}

// Moves as many whole converted frames as fit into the destination.
DWORD SpeexPcmConverter::Deliver(BYTE* destination, DWORD room) {
    const std::size_t count =
        std::min<std::size_t>(m_pending.size(), room / m_destination.BlockAlign() * m_destination.BlockAlign());
    std::copy_n(m_pending.begin(), count, destination);
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(count));
    return static_cast<DWORD>(count);
}

}  // namespace plat
