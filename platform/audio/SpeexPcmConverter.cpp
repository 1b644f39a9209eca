/*
 * Converts PCM blocks in steps that Convert runs in a fixed order: Mix turns source bytes into
 * floats at the smaller of the two channel counts, Resample changes their rate when the rates
 * differ, and Queue writes them in the destination's format behind the bytes still pending.
 * Deliver then hands out what fits, and the rest waits for the next call. The resampler's state
 * and the pending bytes carry over between calls, so one converter serves one stream, whose blocks
 * must come in order.
 */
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

// The frame count after the rate change, rounded up: 100 frames from 44100 to 48000 Hz are 108.8,
// so the answer is 109. The product is taken in 64 bits, as it soon outgrows a DWORD.
std::uint64_t FramesFor(std::uint64_t frames, DWORD fromRate, DWORD toRate) {
    return (frames * toRate + fromRate - 1) / fromRate;
}

// Reads `count` samples into floats.
template <class Samples>
void ReadAll(const BYTE* in, std::size_t count, float* out) {
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = static_cast<float>(Samples::Read(in + i * Samples::kBytes));
    }
}

// The mean of each frame's channels, summed in double precision.
template <class Samples>
void MixToMono(const BYTE* in, std::size_t frames, unsigned channels, float* out) {
    for (std::size_t frame = 0; frame < frames; ++frame) {
        double sum = 0;
        for (unsigned channel = 0; channel < channels; ++channel) {
            sum += Samples::Read(in);
            in += Samples::kBytes;
        }
        out[frame] = static_cast<float>(sum / channels);
    }
}

}  // namespace

// Equal channel counts pass, and so does a mono side: 2 to 2, 2 to 1 and 1 to 6 are taken, 2 to 6
// is not.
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
    // Equal rates leave the pointer null, which the other methods read as "no resampling".
    if (from.rate != to.rate) {
        int error = RESAMPLER_ERR_SUCCESS;
        // The resampler runs at the smaller channel count: stereo to mono is mixed before it and
        // mono to stereo is copied out after it, so both resample a single channel.
        resampler = speex_resampler_init(std::min(from.channels, to.channels), from.rate, to.rate, kQuality, &error);
        if (resampler == nullptr) {
            return nullptr;
        }
    }
    // The converter owns the resampler from here on and destroys it in its destructor.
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

// Counts only what this block can produce, not bytes still pending from earlier calls. With 4-byte
// frames on both sides, 1764 bytes from 44100 to 48000 Hz are 441 frames, which become 480 and 4
// spare ones: 1936 bytes.
DWORD SpeexPcmConverter::SizeBySource(DWORD sourceBytes) const {
    const DWORD frames = sourceBytes / m_source.BlockAlign();
    if (frames == 0 || sourceBytes % m_source.BlockAlign() != 0) {
        return 0;
    }
    const std::uint64_t bytes =
        (FramesFor(frames, m_source.rate, m_destination.rate) + kSpareFrames) * m_destination.BlockAlign();
    // A size that a DWORD cannot hold answers 0 instead of wrapping to a small number.
    return bytes > std::numeric_limits<DWORD>::max() ? 0 : static_cast<DWORD>(bytes);
}

WaveConversionResult SpeexPcmConverter::Convert(const BYTE* source, DWORD sourceLength, BYTE* destination,
                                                DWORD destinationLength, DWORD flags) {
    const DWORD frames = sourceLength / m_source.BlockAlign();
    // Input without a whole frame skips the conversion but still reaches Deliver, so a call with
    // no source fetches pending output.
    if (frames > 0) {
        Mix(source, frames);
        Resample();
        Queue(m_resampler != nullptr ? m_resampled : m_mixed);
    }
    // With 4-byte frames, 10 source bytes count as 8 used, or as 10 when the end flag is set.
    const DWORD used = (flags & ACM_STREAMCONVERTF_END) != 0 ? sourceLength : frames * m_source.BlockAlign();
    return {used, Deliver(destination, destinationLength)};
}

unsigned SpeexPcmConverter::WorkChannels() const {
    return std::min(m_source.channels, m_destination.channels);
}

// Reads the frames into floats with the working channel count: a mono destination takes the mean of the source's
// channels.
void SpeexPcmConverter::Mix(const BYTE* source, DWORD frames) {
    const unsigned channels = m_source.channels;
    // True only for a mono destination with a source of more channels, because Supports refuses
    // the other ways of reducing channels.
    const bool mixing = WorkChannels() != channels;
    m_mixed.resize(static_cast<std::size_t>(frames) * WorkChannels());
    float* mixed = m_mixed.data();
    VisitSamples(m_source, [&](auto samples) {
        using Samples = decltype(samples);
        if (mixing) {
            MixToMono<Samples>(source, frames, channels, mixed);
        } else {
            // Without mixing, the layout stays interleaved as it is, so the size of m_mixed is
            // also the number of samples to read.
            ReadAll<Samples>(source, m_mixed.size(), mixed);
        }
    });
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
    // The resampler may take less input than offered. It writes back through both lengths what it
    // took and what it made, in frames per channel, and the loop goes on from there.
    while (consumed < frames) {
        auto inLength = static_cast<spx_uint32_t>(frames - consumed);
        auto outLength = static_cast<spx_uint32_t>(m_resampled.size() / work - produced);
        if (speex_resampler_process_interleaved_float(m_resampler, m_mixed.data() + consumed * work, &inLength,
                                                      m_resampled.data() + produced * work,
                                                      &outLength) != RESAMPLER_ERR_SUCCESS) {
            // An error gives up the rest of this block; the frames made before it are still passed
            // on.
            break;
        }
        consumed += inLength;
        produced += outLength;
        // No input taken means that the output had no room, so it grows before the next try;
        // otherwise the loop would not move on.
        if (inLength == 0) {
            m_resampled.resize(m_resampled.size() + kSpareFrames * work);
        }
    }
    // Cut to the frames really made, since Queue takes its frame count from the vector's size.
    m_resampled.resize(produced * work);
}

// Appends the frames of working samples to the pending output in the destination's format; a mono working signal
// goes into every channel.
void SpeexPcmConverter::Queue(const std::vector<float>& values) {
    // True only when a mono signal goes to a destination with more channels.
    const bool copying = WorkChannels() != m_destination.channels;
    const std::size_t frames = values.size() / WorkChannels();
    const std::size_t start = m_pending.size();
    m_pending.resize(start + frames * m_destination.BlockAlign());
    BYTE* out = m_pending.data() + start;
    const float* in = values.data();
    const auto value = [in](std::size_t i) { return in[i]; };
    VisitSamples(m_destination, [&](auto samples) {
        using Samples = decltype(samples);
        if (copying) {
            WriteFrames<Samples>(out, frames, m_destination.channels, value);
        } else {
            // Interleaved samples already match the destination's channels, so each is written as
            // a frame of one channel: 480 stereo frames go out as 960 such frames.
            WriteFrames<Samples>(out, values.size(), 1, value);
        }
    });
}

// Moves as many whole converted frames as fit into the destination.
DWORD SpeexPcmConverter::Deliver(BYTE* destination, DWORD room) {
    // Dividing and multiplying again rounds the room down to whole frames: 10 bytes with 4-byte
    // frames give 8. The pending bytes are whole frames too, so a frame is not split between
    // calls.
    const std::size_t count =
        std::min<std::size_t>(m_pending.size(), room / m_destination.BlockAlign() * m_destination.BlockAlign());
    std::copy_n(m_pending.begin(), count, destination);
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(count));
    return static_cast<DWORD>(count);
}

}  // namespace plat
