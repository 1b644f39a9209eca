/*
 * Converts PCM blocks in three stages: ReduceToMono16 fills m_mono from the input bytes, the
 * speexdsp resampler turns that into m_work piece by piece, and WriteFrames spreads each piece
 * over the output channels. The constructor creates the state only when both formats can be
 * described, and Convert checks the state before it uses either layout. A caller should size its
 * buffer with OutputCapacity first, since Convert drops what does not fit.
 */
#include "audio/CSpeexResampler.h"

#include <speex/speex_resampler.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kQuality = 8;
constexpr std::size_t kWorkSamples = 65536;

// A float sample as (int)(sample x 32767 + 0.5), held to the 16-bit range.
std::int16_t FloatTo16(double sample) {
    // 1.0 gives 32767.5, held to 32767, and -1.0 gives -32766.5, cut to -32766. NaN is replaced
    // first because clamp would let it through, and converting it to an integer is undefined.
    const double scaled = std::isnan(sample) ? 0.0 : std::clamp(sample * 32767.0 + 0.5, -32768.0, 32767.0);
    return static_cast<std::int16_t>(scaled);
}

// Integers keep their upper 16 bits.
template <unsigned Bytes>
std::int16_t To16(plat::IntegerSamples<Bytes>, const plat::BYTE* at) {
    return static_cast<std::int16_t>(plat::IntegerSamples<Bytes>::ReadInt32(at) >> 16);
}

template <class T>
std::int16_t To16(plat::FloatSamples<T>, const plat::BYTE* at) {
    return FloatTo16(plat::FloatSamples<T>::Read(at));
}

// The first sample of each of `frames` frames that lie `stride` bytes apart, as a 16-bit sample.
template <class Samples>
void FirstChannelTo16(Samples samples, const plat::BYTE* in, std::size_t frames, std::size_t stride,
                      std::int16_t* out) {
    for (std::size_t frame = 0; frame < frames; ++frame) {
        out[frame] = To16(samples, in + frame * stride);
    }
}

}  // namespace

CSpeexResampler::CSpeexResampler(const plat::WaveFormatRecord& input, const plat::WaveFormatRecord& output)
    : m_input(plat::DescribePcm(input)), m_output(plat::DescribePcm(output)), m_work(kWorkSamples) {
    if (m_input && m_output) {
        int error = RESAMPLER_ERR_SUCCESS;
        m_state = speex_resampler_init(1, m_input->rate, m_output->rate, kQuality, &error);
    }
}

CSpeexResampler::~CSpeexResampler() {
    if (m_state != nullptr) {
        speex_resampler_destroy(m_state);
    }
}

std::uint32_t CSpeexResampler::OutputCapacity(std::uint32_t inputBytes) const {
    if (!m_input || !m_output) {
        return 0;
    }
    // Worked in 64 bits so that the products do not overflow. 1920 bytes of 16-bit mono at 48000
    // Hz, wanted as 16-bit stereo at 44100 Hz, double to 3840, become 3528 by the rates and 3543
    // with the 15, and are rounded down to 3540.
    std::uint64_t bytes = static_cast<std::uint64_t>(inputBytes) * m_output->bytesPerSample / m_input->bytesPerSample;
    if (m_output->channels == 2 && m_input->channels == 1) {
        bytes *= 2;
    } else if (m_input->channels == 2 && m_output->channels == 1) {
        bytes /= 2;
    }
    const std::uint64_t capacity = (bytes * m_output->rate / m_input->rate + 15) / 4 * 4;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(capacity, UINT32_MAX / 4 * 4));
}

std::uint32_t CSpeexResampler::Convert(const plat::BYTE* data, std::uint32_t bytes, plat::BYTE* out,
                                       std::uint32_t capacity) {
    if (m_state == nullptr) {
        return 0;
    }
    // The division leaves out an incomplete frame at the end of the block.
    ReduceToMono16(data, bytes / m_input->BlockAlign());
    const std::uint32_t room = capacity / m_output->BlockAlign();
    std::uint32_t written = 0;
    std::size_t consumed = 0;
    while (consumed < m_mono.size()) {
        // Both lengths go in as the samples available and the room, and come back as the samples
        // read and written.
        auto inLength = static_cast<spx_uint32_t>(m_mono.size() - consumed);
        auto outLength = static_cast<spx_uint32_t>(m_work.size());
        if (speex_resampler_process_int(m_state, 0, m_mono.data() + consumed, &inLength, m_work.data(), &outLength) !=
                RESAMPLER_ERR_SUCCESS ||
            (inLength == 0 && outLength == 0)) {
            // A call that neither reads nor writes would otherwise repeat forever.
            break;
        }
        consumed += inLength;
        // Once the room is used up this is 0, yet the loop goes on so that the resampler's state
        // takes in the whole block.
        const std::uint32_t frames = std::min(outLength, room - written);
        WriteFrames(out + static_cast<std::size_t>(written) * m_output->BlockAlign(), frames);
        written += frames;
    }
    return written * m_output->BlockAlign();
}

// Writes the first `frames` samples of the work buffer, each into every channel of an output frame.
void CSpeexResampler::WriteFrames(plat::BYTE* out, std::uint32_t frames) {
    const std::int16_t* work = m_work.data();
    plat::VisitSamples(*m_output, [&](auto samples) {
        // Dividing by 32768 maps -32768 to -1.0 and 32767 to just below 1.0.
        plat::WriteFrames<decltype(samples)>(out, frames, m_output->channels,
                                             [work](std::size_t i) { return work[i] / 32768.0f; });
    });
}

// Keeps the first channel of every frame as a 16-bit sample: integers by their upper 16 bits (8-bit samples
// moved from unsigned), floats as (int)(sample x 32767 + 0.5).
void CSpeexResampler::ReduceToMono16(const plat::BYTE* data, std::uint32_t frames) {
    m_mono.resize(frames);
    std::int16_t* mono = m_mono.data();
    // The stride is a whole frame, which skips the other channels: 4 bytes for 16-bit stereo, so
    // samples are read at 0, 4, 8.
    const std::size_t stride = m_input->BlockAlign();
    plat::VisitSamples(*m_input, [&](auto samples) { FirstChannelTo16(samples, data, frames, stride, mono); });
}
