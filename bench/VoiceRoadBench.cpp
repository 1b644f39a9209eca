#include <benchmark/benchmark.h>

#include <opus/opus.h>
#include <speex/speex_resampler.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "audio/CAudioDecipher.h"
#include "audio/CAudioEncipher.h"
#include "audio/CAudioFilterOpusDeflateWin32.h"
#include "audio/CAudioFilterOpusInflateWin32.h"
#include "audio/CAudioFilterSpkWin32.h"
#include "audio/CJitterBuffersManager.h"
#include "audio/CRecordAmplifier.h"
#include "bench/RawAes.h"
#include "bench/RoadRatios.h"
#include "bench/VoiceSignal.h"
#include "net/CRsa.h"
#include "platform/audio/AudioSystems.h"
#include "platform/kernel/VirtualClock.h"

// Live voice through the project's chains against what a careful user of libopus, speexdsp and OpenSSL would write
// for the same work, at each capture rate, outgoing, incoming and both, with and without the cipher. Each
// repetition sends one second of audio through the project's road and then through the raw one (the order changing
// from one repetition to the next), so that both meet the same load; the counters are the ratio of the medians and
// the spread of the repetitions' ratios. Under callgrind the inclusive counts of OurRoad::Second and RawRoad::Second
// give the same ratio without noise (scripts/bench --instructions).

using bench::FixedKey;
using bench::RawAes;

namespace {

constexpr std::uint32_t kCodecRate = 16000;
constexpr std::uint32_t kFrameSamples = 320;  // 20 ms at the codec's rate
constexpr int kFramesPerPacket = 6;           // the encoder's packets of 120 ms
constexpr std::uint32_t kPacketSamples = kFrameSamples * kFramesPerPacket;
constexpr std::uint32_t kBufferMs = 20;
constexpr std::uint32_t kBuffersPerSecond = 1000 / kBufferMs;
constexpr std::size_t kBlock = 16;
// Incoming alone, the packets of three seconds (25 whole packets) are sent again and again, each in the capture
// buffer after which it was made.
constexpr std::size_t kRecordedBuffers = 3 * kBuffersPerSecond;

enum Direction { kOutgoing, kIncoming, kBoth };

// Swallows what reaches the end of a chain and keeps it.
class Sink : public CAudioFilterDefaultImpl {
public:
    void ProcessBuffer(AudioBufferDesc buffer) override { packets.push_back(buffer); }
    std::vector<AudioBufferDesc> packets;
};

std::vector<AudioBufferDesc> OneSecond(const CAudioFormat& format) {
    return bench::OneSecondOfVoice(format, kBufferMs);
}

// Packets made over a few seconds of capture, each beside the capture buffer after which it was made.
template <class Packet>
class Recording {
public:
    void Add(std::size_t buffer, Packet packet) { m_packets.emplace_back(buffer, std::move(packet)); }
    // Calls `send` with each packet made after the next buffer of the recording, which starts again at its end.
    template <class Send>
    void Replay(Send&& send) {
        const std::size_t buffer = m_next++ % kRecordedBuffers;
        for (const auto& [at, packet] : m_packets) {
            if (at == buffer) {
                send(packet);
            }
        }
    }

private:
    std::vector<std::pair<std::size_t, Packet>> m_packets;
    std::size_t m_next = 0;
};

// The project's road: the record amplifier and the Opus encoder (resampling to its rate, configured at rank 80) and
// the cipher to packets; each packet deciphered into the decoder's jitter buffer with its arrival tick, the decoder
// pulled every 10 ms as the message manager does, its audio queued in a speaker on the null device.
class OurRoad {
public:
    OurRoad(std::uint32_t rate, Direction direction, bool cipher)
        : m_captureFormat(16, 1, rate), m_codecFormat(16, 1, kCodecRate), m_direction(direction) {
        const bool cipherOn = cipher;
        MakeOutgoing(cipherOn);
        MakeIncoming(cipherOn);
        if (direction == kIncoming) {
            const auto second = OneSecond(m_captureFormat);
            for (std::size_t buffer = 0; buffer < kRecordedBuffers; ++buffer) {
                m_amplifier->ProcessBuffer(second[buffer % second.size()]);
                for (AudioBufferDesc& packet : m_packets->packets) {
                    m_recorded.Add(buffer, std::move(packet));
                }
                m_packets->packets.clear();
            }
        }
    }
    ~OurRoad() {
        m_decoder->Stop();
        m_speaker->Stop();
    }
    OurRoad(const OurRoad&) = delete;
    OurRoad& operator=(const OurRoad&) = delete;

    // The measured second; the warming one runs through Run alone, so that callgrind counts only these.
    [[gnu::noinline]] void Second(const std::vector<AudioBufferDesc>& second) { Run(second); }
    void Run(const std::vector<AudioBufferDesc>& second) {
        for (const AudioBufferDesc& buffer : second) {
            Frame(buffer);
        }
    }

private:
    void MakeOutgoing(bool cipher) {
        m_amplifier = std::make_shared<CRecordAmplifier>(nullptr);
        m_encoder = std::make_shared<CAudioFilterOpusInflateWin32>(nullptr);
        m_packets = std::make_shared<Sink>();
        m_encoder->Configure(false, false, 80, CodecSettings());
        if (cipher) {
            m_encipher = std::make_shared<CAudioEncipher>(nullptr, FixedKey());
            m_encipher->Start(m_packets, &m_codecFormat);
            m_encoder->Start(m_encipher, &m_codecFormat);
        } else {
            m_encoder->Start(m_packets, &m_codecFormat);
        }
        m_amplifier->Start(m_encoder, &m_captureFormat);
    }

    void MakeIncoming(bool cipher) {
        m_decoder = std::make_shared<CAudioFilterOpusDeflateWin32>(nullptr, true,
                                                                   std::make_shared<CJitterBuffersManager>(nullptr),
                                                                   CAudioFilterDeflateBase::SenderKey{L"alice", L""});
        m_speaker = std::make_shared<CAudioFilterSpkWin32>(nullptr, 10);
        m_decoder->SetDestination(m_speaker);
        m_decoder->SetHeader(m_encoder->GetHeader());
        if (cipher) {
            // The key pair only wraps the cipher's key once; its size does not matter here.
            Crypt::CRsa key;
            key.GenerateKey(1024);
            m_decipher = std::make_shared<CAudioDecipher>(nullptr);
            m_decipher->SetInitString(m_encipher->GetInitString(&key), &key);
            m_decipher->SetDestination(m_decoder);
        }
    }

    void Frame(const AudioBufferDesc& buffer) {
        if (m_direction != kIncoming) {
            m_amplifier->ProcessBuffer(buffer);
        }
        if (m_direction == kOutgoing) {
            m_packets->packets.clear();
            return;
        }
        if (m_direction == kIncoming) {
            m_recorded.Replay([this](const AudioBufferDesc& packet) { m_packets->packets.push_back(packet); });
        }
        for (AudioBufferDesc& packet : m_packets->packets) {
            packet.index = m_index++;
            packet.time = m_clock->TickMs();
            if (m_decipher) {
                m_decipher->ProcessBuffer(packet);
            } else {
                m_decoder->ProcessBuffer(packet);
            }
        }
        m_packets->packets.clear();
        for (int pull = 0; pull < 2; ++pull) {
            m_clock->Advance(10);
            m_decoder->Pull();
        }
    }

    plat::ScopedVirtualClock m_clock;
    CAudioFormat m_captureFormat;
    CAudioFormat m_codecFormat;
    Direction m_direction;
    std::shared_ptr<CRecordAmplifier> m_amplifier;
    std::shared_ptr<CAudioFilterOpusInflateWin32> m_encoder;
    std::shared_ptr<CAudioEncipher> m_encipher;
    std::shared_ptr<Sink> m_packets;
    std::shared_ptr<CAudioDecipher> m_decipher;
    std::shared_ptr<CAudioFilterOpusDeflateWin32> m_decoder;
    std::shared_ptr<CAudioFilterSpkWin32> m_speaker;
    Recording<AudioBufferDesc> m_recorded;
    std::uint32_t m_index = 0;
};

// The same work written straight on the libraries: speexdsp's resampler (one channel, quality 8) from the capture
// rate to the codec's when they differ, libopus with the settings the encoder picks (VOIP, automatic bandwidth,
// complexity 0, 10 % expected loss, VBR and in-band FEC, six 20 ms frames joined into one packet by the
// repacketizer), each packet behind its 2-byte length in AES blocks; incoming, each packet deciphered and decoded.
class RawRoad {
public:
    RawRoad(std::uint32_t rate, Direction direction, bool cipher) : m_direction(direction), m_cipher(cipher) {
        int error = OPUS_OK;
        m_encoder = opus_encoder_create(kCodecRate, 1, OPUS_APPLICATION_VOIP, &error);
        opus_encoder_ctl(m_encoder, OPUS_SET_BANDWIDTH(OPUS_AUTO));
        opus_encoder_ctl(m_encoder, OPUS_SET_COMPLEXITY(0));
        opus_encoder_ctl(m_encoder, OPUS_SET_PACKET_LOSS_PERC(10));
        opus_encoder_ctl(m_encoder, OPUS_SET_VBR(1));
        opus_encoder_ctl(m_encoder, OPUS_SET_INBAND_FEC(1));
        m_repacketizer = opus_repacketizer_create();
        m_decoder = opus_decoder_create(kCodecRate, 1, &error);
        if (rate != kCodecRate) {
            m_resampler = speex_resampler_init(1, rate, kCodecRate, 8, &error);
        }
        if (direction == kIncoming) {
            const CAudioFormat format(16, 1, rate);
            const auto second = OneSecond(format);
            for (std::size_t buffer = 0; buffer < kRecordedBuffers; ++buffer) {
                Outgoing(second[buffer % second.size()]);
                for (std::vector<std::uint8_t>& packet : m_packets) {
                    m_recorded.Add(buffer, std::move(packet));
                }
                m_packets.clear();
            }
        }
    }
    ~RawRoad() {
        if (m_resampler != nullptr) {
            speex_resampler_destroy(m_resampler);
        }
        opus_decoder_destroy(m_decoder);
        opus_repacketizer_destroy(m_repacketizer);
        opus_encoder_destroy(m_encoder);
    }
    RawRoad(const RawRoad&) = delete;
    RawRoad& operator=(const RawRoad&) = delete;

    [[gnu::noinline]] void Second(const std::vector<AudioBufferDesc>& second) { Run(second); }
    void Run(const std::vector<AudioBufferDesc>& second) {
        for (const AudioBufferDesc& buffer : second) {
            if (m_direction != kIncoming) {
                Outgoing(buffer);
            } else {
                m_recorded.Replay([this](const std::vector<std::uint8_t>& packet) { m_packets.push_back(packet); });
            }
            if (m_direction != kOutgoing) {
                for (const std::vector<std::uint8_t>& packet : m_packets) {
                    Incoming(packet);
                }
            }
            m_packets.clear();
        }
    }

private:
    void Outgoing(const AudioBufferDesc& buffer) {
        const auto* samples = reinterpret_cast<const spx_int16_t*>(buffer.data.get());
        spx_uint32_t count = buffer.size / 2;
        if (m_resampler != nullptr) {
            spx_uint32_t outLength = m_resampled.size();
            speex_resampler_process_int(m_resampler, 0, samples, &count, m_resampled.data(), &outLength);
            samples = m_resampled.data();
            count = outLength;
        }
        while (count > 0) {
            const std::uint32_t taken = std::min(kFrameSamples - m_fill, count);
            std::copy_n(samples, taken, m_frame.data() + m_fill);
            m_fill += taken;
            samples += taken;
            count -= taken;
            if (m_fill == kFrameSamples) {
                m_fill = 0;
                Encode();
            }
        }
    }

    // Every sixth frame completes a packet.
    void Encode() {
        std::uint8_t* frame = m_frames.data() + m_framesInPacket * 2 * kFrameSamples;
        const opus_int32 bytes = opus_encode(m_encoder, m_frame.data(), kFrameSamples, frame, kFrameSamples);
        if (bytes > 2) {
            opus_repacketizer_cat(m_repacketizer, frame, bytes);
        }
        if (++m_framesInPacket < kFramesPerPacket) {
            return;
        }
        m_framesInPacket = 0;
        std::array<std::uint8_t, 2 + kFramesPerPacket * 2 * kFrameSamples> packet{};
        const opus_int32 length =
            opus_repacketizer_get_nb_frames(m_repacketizer) > 0
                ? opus_repacketizer_out(m_repacketizer, packet.data() + 2, static_cast<opus_int32>(packet.size() - 2))
                : 0;
        opus_repacketizer_init(m_repacketizer);
        if (length <= 0) {
            return;
        }
        if (!m_cipher) {
            m_packets.emplace_back(packet.data() + 2, packet.data() + 2 + length);
            return;
        }
        const std::size_t padded = (static_cast<std::size_t>(length) + kBlock - 1) / kBlock * kBlock;
        std::vector<std::uint8_t>& out = m_packets.emplace_back(2 + padded);
        out[0] = static_cast<std::uint8_t>(length & 0xFF);
        out[1] = static_cast<std::uint8_t>(length >> 8);
        m_encrypt.Run(packet.data() + 2, out.data() + 2, padded);
    }

    void Incoming(const std::vector<std::uint8_t>& packet) {
        const std::uint8_t* data = packet.data();
        auto length = static_cast<opus_int32>(packet.size());
        if (m_cipher) {
            length = packet[0] | packet[1] << 8;
            m_decrypt.Run(packet.data() + 2, m_plain.data(), packet.size() - 2);
            data = m_plain.data();
        }
        benchmark::DoNotOptimize(opus_decode(m_decoder, data, length, m_pcm.data(), kPacketSamples, 0));
    }

    Direction m_direction;
    bool m_cipher;
    OpusEncoder* m_encoder = nullptr;
    OpusRepacketizer* m_repacketizer = nullptr;
    OpusDecoder* m_decoder = nullptr;
    SpeexResamplerState* m_resampler = nullptr;
    RawAes m_encrypt{true};
    RawAes m_decrypt{false};
    std::array<spx_int16_t, 4096> m_resampled{};
    std::array<opus_int16, kFrameSamples> m_frame{};
    std::array<std::uint8_t, kFramesPerPacket * 2 * kFrameSamples> m_frames{};
    int m_framesInPacket = 0;
    std::array<opus_int16, kPacketSamples> m_pcm{};
    std::array<std::uint8_t, kFramesPerPacket * 2 * kFrameSamples> m_plain{};
    std::uint32_t m_fill = 0;
    std::vector<std::vector<std::uint8_t>> m_packets;
    Recording<std::vector<std::uint8_t>> m_recorded;
};

void VoiceRoad(benchmark::State& state) {
    plat::SelectAudioSystems({"null"});
    const auto rate = static_cast<std::uint32_t>(state.range(0));
    const auto direction = static_cast<Direction>(state.range(1));
    const bool cipher = state.range(2) != 0;
    const CAudioFormat format(16, 1, rate);
    const auto second = OneSecond(format);
    OurRoad ours(rate, direction, cipher);
    RawRoad raw(rate, direction, cipher);
    // The first second makes what both build at their first buffers (the resamplers' filter tables among them).
    ours.Run(second);
    raw.Run(second);
    bench::InterleavedTimes times;
    for (auto _ : state) {
        const double ourSeconds = times.Measure([&] { ours.Second(second); }, [&] { raw.Second(second); });
        state.SetIterationTime(ourSeconds);
    }
    times.Report(state);
}

void RoadCases(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgNames({"rate", "direction", "cipher"});
    for (const int cipher : {0, 1}) {
        benchmark->Args({16000, kIncoming, cipher});
        for (const int direction : {kOutgoing, kBoth}) {
            for (const int rate : {16000, 24000, 32000, 48000}) {
                benchmark->Args({rate, direction, cipher});
            }
        }
    }
}

BENCHMARK(VoiceRoad)
    ->Apply(RoadCases)
    ->Iterations(bench::Repetitions())
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

// The aims of the ratios: the project's roads within 2 % of the raw libraries.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter({{"VoiceRoad", 1.02}, {"OpusEncodePathAgainstRawLibopus", 1.02}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
