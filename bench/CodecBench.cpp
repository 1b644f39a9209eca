#include <benchmark/benchmark.h>

#include <opus/opus.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "audio/CAudioFilterAmrDeflateWin32.h"
#include "audio/CAudioFilterAmrInflateWin32.h"
#include "audio/CAudioFilterOpusDeflateWin32.h"
#include "audio/CAudioFilterOpusInflateWin32.h"
#include "audio/CAudioFilterSpeexDeflateWin32.h"
#include "audio/CAudioFilterSpeexInflateWin32.h"
#include "bench/RoadRatios.h"
#include "bench/VoiceSignal.h"

namespace {

constexpr std::uint32_t kBufferMs = 20;

// Swallows what reaches the end of the chain; keeps the packets when asked to.
class Sink : public CAudioFilterDefaultImpl {
public:
    void ProcessBuffer(AudioBufferDesc buffer) override {
        benchmark::DoNotOptimize(buffer.data.get());
        if (keep) {
            packets.push_back(buffer);
        }
    }
    bool keep = false;
    std::vector<AudioBufferDesc> packets;
};

std::vector<AudioBufferDesc> OneSecond(const CAudioFormat& format) {
    return bench::OneSecondOfVoice(format, kBufferMs);
}

// Encodes and decodes one second of audio per iteration with the codec's encoder and decoder filters.
template <class Encoder, class Decoder>
void EncodeAndDecode(benchmark::State& state, std::uint32_t rate) {
    const CAudioFormat format(16, 1, rate);
    const auto second = OneSecond(format);
    auto encoder = std::make_shared<Encoder>(nullptr);
    auto packets = std::make_shared<Sink>();
    auto pcm = std::make_shared<Sink>();
    packets->keep = true;
    encoder->Configure(false, false, 80, CodecSettings());
    encoder->Start(packets, &format);
    auto decoder = std::make_shared<Decoder>(nullptr, false, nullptr, CAudioFilterDeflateBase::SenderKey{});
    if (!encoder->GetHeader().IsEmpty()) {
        decoder->SetHeader(encoder->GetHeader());
    }
    decoder->Start(pcm, nullptr);
    for (auto _ : state) {
        for (const auto& buffer : second) {
            encoder->ProcessBuffer(buffer);
        }
        for (const auto& packet : packets->packets) {
            decoder->ProcessBuffer(packet);
        }
        packets->packets.clear();
    }
    state.counters["audio_s_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void OpusEncodeAndDecode(benchmark::State& state) {
    EncodeAndDecode<CAudioFilterOpusInflateWin32, CAudioFilterOpusDeflateWin32>(state, 16000);
}
BENCHMARK(OpusEncodeAndDecode)->Unit(benchmark::kMillisecond);

void SpeexEncodeAndDecode(benchmark::State& state) {
    EncodeAndDecode<CAudioFilterSpeexInflateWin32, CAudioFilterSpeexDeflateWin32>(state, 16000);
}
BENCHMARK(SpeexEncodeAndDecode)->Unit(benchmark::kMillisecond);

void AmrEncodeAndDecode(benchmark::State& state) {
    EncodeAndDecode<CAudioFilterAmrInflateWin32, CAudioFilterAmrDeflateWin32>(state, 8000);
}
BENCHMARK(AmrEncodeAndDecode)->Unit(benchmark::kMillisecond);

// libopus alone with the settings `Configure` picks at rank 80 from the default settings: 16000 Hz, VOIP,
// automatic bandwidth, complexity 0, 10 % expected loss, VBR and in-band FEC, six 20 ms frames joined into one
// packet per 120 ms.
class RawOpus {
public:
    RawOpus() {
        int error = OPUS_OK;
        m_encoder = opus_encoder_create(16000, 1, OPUS_APPLICATION_VOIP, &error);
        opus_encoder_ctl(m_encoder, OPUS_SET_BANDWIDTH(OPUS_AUTO));
        opus_encoder_ctl(m_encoder, OPUS_SET_COMPLEXITY(0));
        opus_encoder_ctl(m_encoder, OPUS_SET_PACKET_LOSS_PERC(10));
        opus_encoder_ctl(m_encoder, OPUS_SET_VBR(1));
        opus_encoder_ctl(m_encoder, OPUS_SET_INBAND_FEC(1));
        m_repacketizer = opus_repacketizer_create();
    }
    ~RawOpus() {
        opus_repacketizer_destroy(m_repacketizer);
        opus_encoder_destroy(m_encoder);
    }

    void Encode(const std::vector<AudioBufferDesc>& second) {
        for (const auto& buffer : second) {
            EncodeFrame(reinterpret_cast<const opus_int16*>(buffer.data.get()));
        }
    }

    // One 20 ms frame of kFrameSamples samples; every sixth completes a packet.
    void EncodeFrame(const opus_int16* samples) {
        std::uint8_t* frame = m_frames + m_frame * 640;
        const opus_int32 bytes = opus_encode(m_encoder, samples, kFrameSamples, frame, 320);
        opus_repacketizer_cat(m_repacketizer, frame, bytes);
        if (++m_frame < 6) {
            return;
        }
        benchmark::DoNotOptimize(opus_repacketizer_out(m_repacketizer, m_packet, sizeof m_packet));
        opus_repacketizer_init(m_repacketizer);
        m_frame = 0;
    }

    static constexpr std::uint32_t kFrameSamples = 320;

private:
    OpusEncoder* m_encoder = nullptr;
    OpusRepacketizer* m_repacketizer = nullptr;
    std::uint8_t m_frames[6 * 640];
    std::uint8_t m_packet[6 * 640];
    int m_frame = 0;
};

// Our Opus encode path (the encoder filter fed capture buffers) against libopus alone doing the same work, measured
// interleaved; the counter "ratio" is the median of our times over the median of libopus's.
void OpusEncodePathAgainstRawLibopus(benchmark::State& state) {
    const CAudioFormat format(16, 1, 16000);
    const auto second = OneSecond(format);
    auto encoder = std::make_shared<CAudioFilterOpusInflateWin32>(nullptr);
    auto sink = std::make_shared<Sink>();
    encoder->Configure(false, false, 80, CodecSettings());
    encoder->Start(sink, &format);
    RawOpus raw;
    bench::InterleavedTimes times;
    for (auto _ : state) {
        state.SetIterationTime(times.Measure(
            [&] {
                for (const auto& buffer : second) {
                    encoder->ProcessBuffer(buffer);
                }
            },
            [&] { raw.Encode(second); }));
    }
    times.Report(state);
}
BENCHMARK(OpusEncodePathAgainstRawLibopus)
    ->Iterations(bench::Repetitions())
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
