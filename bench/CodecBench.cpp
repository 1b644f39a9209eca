#include <benchmark/benchmark.h>

#include <opus/opus.h>
#include <speex/speex_resampler.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "audio/CAudioDecipher.h"
#include "audio/CAudioEncipher.h"
#include "audio/CAudioFilterAmrDeflateWin32.h"
#include "audio/CAudioFilterAmrInflateWin32.h"
#include "audio/CAudioFilterOpusDeflateWin32.h"
#include "audio/CAudioFilterOpusInflateWin32.h"
#include "audio/CAudioFilterSpeexDeflateWin32.h"
#include "audio/CAudioFilterSpeexInflateWin32.h"
#include "audio/CAudioFilterSpkWin32.h"
#include "audio/CJitterBuffersManager.h"
#include "audio/CRecordAmplifier.h"
#include "net/CRsa.h"
#include "platform/audio/AudioSystems.h"
#include "platform/kernel/VirtualClock.h"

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

// One second of a voice-like signal (a few harmonics with a slow tremolo) in capture buffers of 20 ms.
std::vector<AudioBufferDesc> OneSecond(const CAudioFormat& format) {
    const std::uint32_t perBuffer = format.sampleRate / 1000 * kBufferMs;
    std::vector<AudioBufferDesc> buffers(1000 / kBufferMs);
    for (std::uint32_t b = 0; b < buffers.size(); ++b) {
        std::vector<std::int16_t> samples(perBuffer);
        for (std::uint32_t i = 0; i < perBuffer; ++i) {
            const double t = static_cast<double>(b * perBuffer + i) / format.sampleRate;
            double value = 0;
            for (int harmonic = 1; harmonic <= 5; ++harmonic) {
                value += std::sin(2 * std::numbers::pi * 180 * harmonic * t) / harmonic;
            }
            samples[i] = static_cast<std::int16_t>(6000 * value * (0.6 + 0.4 * std::sin(2 * std::numbers::pi * 3 * t)));
        }
        buffers[b].size = perBuffer * 2;
        buffers[b].data = std::make_shared<std::uint8_t[]>(buffers[b].size);
        std::memcpy(buffers[b].data.get(), samples.data(), buffers[b].size);
        buffers[b].format = &format;
    }
    return buffers;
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

    // One 20 ms frame of kFrameSamples samples; every sixth completes a packet, whose length is returned (else 0).
    opus_int32 EncodeFrame(const opus_int16* samples) {
        std::uint8_t* frame = m_frames + m_frame * 640;
        const opus_int32 bytes = opus_encode(m_encoder, samples, kFrameSamples, frame, 320);
        opus_repacketizer_cat(m_repacketizer, frame, bytes);
        if (++m_frame < 6) {
            return 0;
        }
        const opus_int32 length = opus_repacketizer_out(m_repacketizer, m_packet, sizeof m_packet);
        benchmark::DoNotOptimize(length);
        opus_repacketizer_init(m_repacketizer);
        m_frame = 0;
        return length;
    }
    const std::uint8_t* Packet() const { return m_packet; }

    static constexpr std::uint32_t kFrameSamples = 320;

private:
    OpusEncoder* m_encoder = nullptr;
    OpusRepacketizer* m_repacketizer = nullptr;
    std::uint8_t m_frames[6 * 640];
    std::uint8_t m_packet[6 * 640];
    int m_frame = 0;
};

// Our Opus encode path (the encoder filter fed capture buffers) against libopus alone doing the same work; the
// counter "ratio" is our time over libopus's, both measured in every iteration.
void OpusEncodePathAgainstRawLibopus(benchmark::State& state) {
    const CAudioFormat format(16, 1, 16000);
    const auto second = OneSecond(format);
    auto encoder = std::make_shared<CAudioFilterOpusInflateWin32>(nullptr);
    auto sink = std::make_shared<Sink>();
    encoder->Configure(false, false, 80, CodecSettings());
    encoder->Start(sink, &format);
    RawOpus raw;
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{};
    Clock::duration theirs{};
    for (auto _ : state) {
        const auto start = Clock::now();
        for (const auto& buffer : second) {
            encoder->ProcessBuffer(buffer);
        }
        const auto middle = Clock::now();
        raw.Encode(second);
        const auto end = Clock::now();
        ours += middle - start;
        theirs += end - middle;
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
    }
    state.counters["ratio"] = std::chrono::duration<double>(ours) / std::chrono::duration<double>(theirs);
}
BENCHMARK(OpusEncodePathAgainstRawLibopus)->UseManualTime()->Unit(benchmark::kMillisecond);

// libopus behind two speexdsp resamplers (one channel, quality 8, 16-bit samples in and out) from the capture rate
// to 16000 Hz, the same conversions our resampler runs on every block; the first one's output is cut into frames.
class RawResampledOpus {
public:
    explicit RawResampledOpus(std::uint32_t rate) : m_first(Resampler(rate)), m_second(Resampler(rate)) {}
    ~RawResampledOpus() {
        speex_resampler_destroy(m_first);
        speex_resampler_destroy(m_second);
    }
    RawResampledOpus(const RawResampledOpus&) = delete;
    RawResampledOpus& operator=(const RawResampledOpus&) = delete;

    [[gnu::noinline]] void Encode(const std::vector<AudioBufferDesc>& second) {
        for (const auto& buffer : second) {
            const auto* samples = reinterpret_cast<const spx_int16_t*>(buffer.data.get());
            const spx_uint32_t length = buffer.size / 2;
            spx_uint32_t inLength = length;
            spx_uint32_t outLength = kRoom;
            speex_resampler_process_int(m_second, 0, samples, &inLength, m_discarded, &outLength);
            benchmark::DoNotOptimize(m_discarded);
            inLength = length;
            outLength = kRoom;
            speex_resampler_process_int(m_first, 0, samples, &inLength, m_resampled, &outLength);
            Accumulate(m_resampled, outLength);
        }
    }

private:
    static constexpr spx_uint32_t kRoom = 4096;

    static SpeexResamplerState* Resampler(std::uint32_t rate) {
        int error = RESAMPLER_ERR_SUCCESS;
        return speex_resampler_init(1, rate, 16000, 8, &error);
    }

    void Accumulate(const opus_int16* samples, std::uint32_t count) {
        while (count > 0) {
            const std::uint32_t taken = std::min(RawOpus::kFrameSamples - m_fill, count);
            std::copy_n(samples, taken, m_frame + m_fill);
            m_fill += taken;
            samples += taken;
            count -= taken;
            if (m_fill == RawOpus::kFrameSamples) {
                m_opus.EncodeFrame(m_frame);
                m_fill = 0;
            }
        }
    }

    SpeexResamplerState* m_first;
    SpeexResamplerState* m_second;
    RawOpus m_opus;
    spx_int16_t m_resampled[kRoom];
    spx_int16_t m_discarded[kRoom];
    opus_int16 m_frame[RawOpus::kFrameSamples];
    std::uint32_t m_fill = 0;
};

[[gnu::noinline]] void EncodeWithOurPath(CAudioFilter& encoder, const std::vector<AudioBufferDesc>& second) {
    for (const auto& buffer : second) {
        encoder.ProcessBuffer(buffer);
    }
}

// Our Opus encode path fed capture buffers at the rate of the argument, which it resamples to the codec's 16000 Hz,
// against RawResampledOpus doing the same work; the counter "ratio" is our time over theirs. Our path runs one
// second before measuring, so that its resamplers exist (speexdsp builds their filter tables at creation, which
// ours do at the first buffer and RawResampledOpus at construction). Under callgrind the ratio of the inclusive
// instruction counts of EncodeWithOurPath and RawResampledOpus::Encode is the same comparison, repeatable:
//   valgrind --tool=callgrind --callgrind-out-file=OUT audio_bench --benchmark_filter=OpusEncodePathAtCaptureRate/RATE
//   callgrind_annotate --inclusive=yes OUT | grep -E 'EncodeWithOurPath|RawResampledOpus::Encode'
void OpusEncodePathAtCaptureRate(benchmark::State& state) {
    const auto rate = static_cast<std::uint32_t>(state.range(0));
    const CAudioFormat codecFormat(16, 1, 16000);
    const CAudioFormat captureFormat(16, 1, rate);
    const auto second = OneSecond(captureFormat);
    auto encoder = std::make_shared<CAudioFilterOpusInflateWin32>(nullptr);
    auto sink = std::make_shared<Sink>();
    encoder->Configure(false, false, 80, CodecSettings());
    encoder->Start(sink, &codecFormat);
    RawResampledOpus raw(rate);
    for (const auto& buffer : second) {
        encoder->ProcessBuffer(buffer);
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{};
    Clock::duration theirs{};
    for (auto _ : state) {
        const auto start = Clock::now();
        EncodeWithOurPath(*encoder, second);
        const auto middle = Clock::now();
        raw.Encode(second);
        const auto end = Clock::now();
        ours += middle - start;
        theirs += end - middle;
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
    }
    state.counters["ratio"] = std::chrono::duration<double>(ours) / std::chrono::duration<double>(theirs);
}
BENCHMARK(OpusEncodePathAtCaptureRate)->Arg(32000)->Arg(48000)->UseManualTime()->Unit(benchmark::kMillisecond);

// libopus alone at both ends of the road: RawOpus's encoder, and every packet it completes decoded.
class RawOpusRoad {
public:
    RawOpusRoad() {
        int error = OPUS_OK;
        m_decoder = opus_decoder_create(16000, 1, &error);
    }
    ~RawOpusRoad() { opus_decoder_destroy(m_decoder); }
    RawOpusRoad(const RawOpusRoad&) = delete;
    RawOpusRoad& operator=(const RawOpusRoad&) = delete;

    void Frame(const AudioBufferDesc& buffer) {
        const opus_int32 length = m_opus.EncodeFrame(reinterpret_cast<const opus_int16*>(buffer.data.get()));
        if (length > 0) {
            benchmark::DoNotOptimize(opus_decode(m_decoder, m_opus.Packet(), length, m_pcm, 5760, 0));
        }
    }

private:
    RawOpus m_opus;
    OpusDecoder* m_decoder = nullptr;
    opus_int16 m_pcm[5760];
};

// Both ends of live voice in one process, on a virtual clock that moves 20 ms per capture buffer: the record
// amplifier, the Opus encoder (configured for 50 packets per second, at rank 80), the cipher to packets; each
// packet deciphered into the decoder's jitter buffer with its arrival tick, the decoder pulled every 10 ms as the
// message manager does, its audio queued in a speaker on the null device.
class OurRoad {
public:
    OurRoad()
        : m_format(16, 1, 16000),
          m_amplifier(std::make_shared<CRecordAmplifier>(nullptr)),
          m_encoder(std::make_shared<CAudioFilterOpusInflateWin32>(nullptr)),
          m_encipher(std::make_shared<CAudioEncipher>(nullptr)),
          m_packets(std::make_shared<Sink>()),
          m_decipher(std::make_shared<CAudioDecipher>(nullptr)),
          m_decoder(std::make_shared<CAudioFilterOpusDeflateWin32>(nullptr, true,
                                                                   std::make_shared<CJitterBuffersManager>(nullptr),
                                                                   CAudioFilterDeflateBase::SenderKey{L"alice", L""})),
          m_speaker(std::make_shared<CAudioFilterSpkWin32>(nullptr, 10)) {
        CodecSettings settings;
        settings.codecPacketsPerSecond = 50;
        m_encoder->Configure(false, false, 80, settings);
        m_packets->keep = true;
        m_encipher->Start(m_packets, &m_format);
        m_encoder->Start(m_encipher, &m_format);
        m_amplifier->Start(m_encoder, &m_format);
        Crypt::CRsa key;
        key.GenerateKey(2048);
        m_decipher->SetInitString(m_encipher->GetInitString(&key), &key);
        m_decoder->SetDestination(m_speaker);
        m_decoder->SetHeader(m_encoder->GetHeader());
        m_decipher->SetDestination(m_decoder);
    }
    ~OurRoad() {
        m_decoder->Stop();
        m_speaker->Stop();
    }

    // One capture buffer of 20 ms.
    [[gnu::noinline]] void Frame(const AudioBufferDesc& buffer) {
        m_amplifier->ProcessBuffer(buffer);
        for (AudioBufferDesc& packet : m_packets->packets) {
            packet.time = m_clock->TickMs();
            m_decipher->ProcessBuffer(packet);
        }
        m_packets->packets.clear();
        for (int pull = 0; pull < 2; ++pull) {
            m_clock->Advance(10);
            m_decoder->Pull();
        }
    }

private:
    plat::ScopedVirtualClock m_clock;
    CAudioFormat m_format;
    std::shared_ptr<CRecordAmplifier> m_amplifier;
    std::shared_ptr<CAudioFilterOpusInflateWin32> m_encoder;
    std::shared_ptr<CAudioEncipher> m_encipher;
    std::shared_ptr<Sink> m_packets;
    std::shared_ptr<CAudioDecipher> m_decipher;
    std::shared_ptr<CAudioFilterOpusDeflateWin32> m_decoder;
    std::shared_ptr<CAudioFilterSpkWin32> m_speaker;
};

// One 20 ms packet through the whole outgoing and incoming road against RawOpusRoad doing the same codec work; the
// counter "ratio" is our time over theirs.
void OpusRoadAgainstRawLibopus(benchmark::State& state) {
    plat::SelectAudioSystems({"null"});
    const CAudioFormat format(16, 1, 16000);
    const auto second = OneSecond(format);
    OurRoad ours;
    RawOpusRoad raw;
    using Clock = std::chrono::steady_clock;
    Clock::duration ourTime{};
    Clock::duration theirTime{};
    std::size_t next = 0;
    for (auto _ : state) {
        const AudioBufferDesc& buffer = second[next];
        next = (next + 1) % second.size();
        const auto start = Clock::now();
        ours.Frame(buffer);
        const auto middle = Clock::now();
        raw.Frame(buffer);
        const auto end = Clock::now();
        ourTime += middle - start;
        theirTime += end - middle;
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
    }
    state.counters["ratio"] = std::chrono::duration<double>(ourTime) / std::chrono::duration<double>(theirTime);
}
BENCHMARK(OpusRoadAgainstRawLibopus)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
