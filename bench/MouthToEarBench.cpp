#include <benchmark/benchmark.h>

#include <opus/opus.h>
#include <speex/speex_resampler.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numbers>
#include <optional>
#include <thread>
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
#include "net/CRsa.h"
#include "platform/audio/AudioSystems.h"
#include "platform/audio/NullAudio.h"
#include "platform/kernel/Clock.h"

// From the talker's mouth to the listener's ear: a tone that starts after a second of silence goes through the
// project's outgoing road (amplifier, Opus encoder in 120 ms packets, cipher) straight into its incoming road
// (decipher, the decoder's jitter buffer pulled every 10 ms, the speaker on the null device), in real time, the
// capture arriving in 20 ms buffers as a device hands them over. The mouth is the tone's first sample as captured,
// the ear the moment the null device plays the first sample of the tone that comes out (its onset in what the device
// played, placed in time by what it had played and still held when that sample reached it). The raw side is what a
// careful user of libopus, speexdsp and OpenSSL writes for the same packets: resample, encode, join six frames,
// encipher; decipher and decode as each packet arrives, and play from the first packet's arrival after the same
// jitter margin, the one the project's jitter buffer holds for the message. The network's own delay is left out of
// both. Repetitions alternate between the sides; the counters are the medians in ms, their ratio, the margin and the
// aim: a packet's duration, the margin and 10 ms.

using bench::FixedKey;
using bench::RawAes;

namespace {

constexpr std::uint32_t kCodecRate = 16000;
constexpr std::uint32_t kFrameSamples = kCodecRate / 50;  // 20 ms
constexpr int kFramesPerPacket = 6;
constexpr std::uint32_t kPacketMs = 120;
constexpr std::uint32_t kBufferMs = 20;
constexpr std::uint32_t kPullMs = 10;
const CJitterBuffersManager::SenderKey kSender{L"alice", L""};
constexpr std::uint32_t kOnsetMs = 1010;  // inside a capture buffer, after a second of silence
constexpr std::uint32_t kCaptureMs = 1600;
constexpr std::uint32_t kDrainMs = 600;  // the last packet reaches the ear
constexpr double kToneLevel = 8000;
constexpr int kHeard = 2000;  // a sample this loud belongs to the tone
constexpr int kRepetitions = 5;
constexpr std::size_t kBlock = 16;

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start, Clock::time_point at) {
    return std::chrono::duration<double, std::milli>(at - start).count();
}

std::vector<AudioBufferDesc> Capture(const CAudioFormat& format) {
    const std::uint32_t perBuffer = format.sampleRate / 1000 * kBufferMs;
    const std::uint32_t onset = format.sampleRate / 1000 * kOnsetMs;
    std::vector<AudioBufferDesc> buffers(kCaptureMs / kBufferMs);
    for (std::uint32_t b = 0; b < buffers.size(); ++b) {
        std::vector<std::int16_t> samples(perBuffer);
        for (std::uint32_t i = 0; i < perBuffer; ++i) {
            const std::uint32_t at = b * perBuffer + i;
            const double t = static_cast<double>(at - onset) / format.sampleRate;
            samples[i] =
                at < onset ? 0 : static_cast<std::int16_t>(kToneLevel * std::cos(2 * std::numbers::pi * 800 * t));
        }
        buffers[b].size = perBuffer * 2;
        buffers[b].data = std::make_shared<std::uint8_t[]>(buffers[b].size);
        std::memcpy(buffers[b].data.get(), samples.data(), buffers[b].size);
        buffers[b].duration = kBufferMs;
        buffers[b].format = &format;
    }
    return buffers;
}

// Hands the capture buffers over as a device does, each when it is full, and gives `between` the time in between.
template <class Buffer, class Between>
void RunCapture(Clock::time_point start, std::size_t buffers, Buffer&& buffer, Between&& between) {
    const std::size_t ticks = (kCaptureMs + kDrainMs) / kPullMs;
    for (std::size_t tick = 1; tick <= ticks; ++tick) {
        const auto due = start + std::chrono::milliseconds(tick * kPullMs);
        while (Clock::now() < due) {
            between();
            std::this_thread::sleep_for(std::chrono::microseconds(250));
        }
        const std::size_t full = tick * kPullMs / kBufferMs;
        buffer(tick * kPullMs % kBufferMs == 0 && full <= buffers ? std::optional(full - 1) : std::nullopt);
    }
}

// Swallows the packets the outgoing road makes.
class Sink : public CAudioFilterDefaultImpl {
public:
    void ProcessBuffer(AudioBufferDesc buffer) override { packets.push_back(buffer); }
    std::vector<AudioBufferDesc> packets;
};

// What the null device had taken and played at a moment.
struct DeviceState {
    Clock::time_point at;
    std::size_t taken = 0;
    std::size_t played = 0;
};

// The project's two roads, one into the other.
class OurRoads {
public:
    OurRoads(const CAudioFormat& captureFormat, const std::shared_ptr<CJitterBuffersManager>& jitter)
        : m_captureFormat(captureFormat) {
        m_amplifier = std::make_shared<CRecordAmplifier>(nullptr);
        m_encoder = std::make_shared<CAudioFilterOpusInflateWin32>(nullptr);
        m_encoder->Configure(false, false, 80, CodecSettings());
        m_encipher = std::make_shared<CAudioEncipher>(nullptr, FixedKey());
        m_encipher->Start(m_packets, &m_codecFormat);
        m_encoder->Start(m_encipher, &m_codecFormat);
        m_amplifier->Start(m_encoder, &m_captureFormat);
        m_decoder = std::make_shared<CAudioFilterOpusDeflateWin32>(nullptr, true, jitter, kSender);
        m_speaker = std::make_shared<CAudioFilterSpkWin32>(nullptr, 10);
        m_decoder->SetDestination(m_speaker);
        m_decoder->SetHeader(m_encoder->GetHeader());
        Crypt::CRsa key;
        key.GenerateKey(1024);
        m_decipher = std::make_shared<CAudioDecipher>(nullptr);
        m_decipher->SetInitString(m_encipher->GetInitString(&key), &key);
        m_decipher->SetDestination(m_decoder);
    }
    ~OurRoads() {
        m_decoder->Stop();
        m_speaker->Stop();
    }
    OurRoads(const OurRoads&) = delete;
    OurRoads& operator=(const OurRoads&) = delete;

    // The tone's way in ms, or nothing when it was not heard.
    std::optional<double> MouthToEarMs(const std::vector<AudioBufferDesc>& capture) {
        plat::NullAudio::Instance().Clear();
        std::vector<DeviceState> states;
        const auto start = Clock::now();
        RunCapture(
            start, capture.size(),
            [&](std::optional<std::size_t> full) {
                if (full) {
                    m_amplifier->ProcessBuffer(capture[*full]);
                }
                for (AudioBufferDesc& packet : m_packets->packets) {
                    packet.index = m_index++;
                    packet.time = plat::GetClock().TickMs();
                    m_decipher->ProcessBuffer(packet);
                }
                m_packets->packets.clear();
                m_decoder->Pull();
            },
            [&] { Observe(states); });
        const auto playbacks = plat::NullAudio::Instance().Playbacks();
        if (playbacks.empty()) {
            return std::nullopt;
        }
        return EarMs(playbacks.back(), states, start);
    }

private:
    static void Observe(std::vector<DeviceState>& states) {
        const auto playbacks = plat::NullAudio::Instance().Playbacks();
        if (playbacks.empty()) {
            return;
        }
        const DeviceState now{Clock::now(), playbacks.back().taken, playbacks.back().played.size()};
        if (states.empty() || states.back().taken != now.taken || states.back().played != now.played) {
            states.push_back(now);
        }
    }

    // The device plays what it holds without a gap: the tone's first frame is heard as long after the first moment
    // the device held it as the frames played before it took.
    static std::optional<double> EarMs(const plat::NullPlayback& playback, const std::vector<DeviceState>& states,
                                       Clock::time_point start) {
        const std::size_t frameBytes = playback.format.nBlockAlign;
        const auto* samples = reinterpret_cast<const std::int16_t*>(playback.played.data());
        const std::size_t count = playback.played.size() / 2;
        std::size_t onset = 0;
        while (onset < count && std::abs(samples[onset]) < kHeard) {
            ++onset;
        }
        const std::size_t onsetByte = onset * 2 / frameBytes * frameBytes;
        for (const DeviceState& state : states) {
            if (onset < count && state.taken > onsetByte) {
                const double ahead = static_cast<double>(onsetByte - std::min(onsetByte, state.played)) / frameBytes;
                return MsSince(start, state.at) + ahead * 1000 / playback.format.nSamplesPerSec - kOnsetMs;
            }
        }
        return std::nullopt;
    }

    CAudioFormat m_captureFormat;
    CAudioFormat m_codecFormat{16, 1, kCodecRate};
    std::shared_ptr<CRecordAmplifier> m_amplifier;
    std::shared_ptr<CAudioFilterOpusInflateWin32> m_encoder;
    std::shared_ptr<CAudioEncipher> m_encipher;
    std::shared_ptr<Sink> m_packets = std::make_shared<Sink>();
    std::shared_ptr<CAudioDecipher> m_decipher;
    std::shared_ptr<CAudioFilterOpusDeflateWin32> m_decoder;
    std::shared_ptr<CAudioFilterSpkWin32> m_speaker;
    std::uint32_t m_index = 0;
};

// The same packets written straight on the libraries, each decoded as it arrives; what is decoded plays from the
// first packet's arrival and the margin on.
class RawRoads {
public:
    RawRoads(std::uint32_t rate, std::uint32_t marginMs) : m_marginMs(marginMs) {
        int error = OPUS_OK;
        m_encoder = opus_encoder_create(kCodecRate, 1, OPUS_APPLICATION_VOIP, &error);
        opus_encoder_ctl(m_encoder, OPUS_SET_COMPLEXITY(0));
        opus_encoder_ctl(m_encoder, OPUS_SET_PACKET_LOSS_PERC(10));
        opus_encoder_ctl(m_encoder, OPUS_SET_INBAND_FEC(1));
        m_repacketizer = opus_repacketizer_create();
        m_decoder = opus_decoder_create(kCodecRate, 1, &error);
        if (rate != kCodecRate) {
            m_resampler = speex_resampler_init(1, rate, kCodecRate, 8, &error);
        }
    }
    ~RawRoads() {
        if (m_resampler != nullptr) {
            speex_resampler_destroy(m_resampler);
        }
        opus_decoder_destroy(m_decoder);
        opus_repacketizer_destroy(m_repacketizer);
        opus_encoder_destroy(m_encoder);
    }
    RawRoads(const RawRoads&) = delete;
    RawRoads& operator=(const RawRoads&) = delete;

    std::optional<double> MouthToEarMs(const std::vector<AudioBufferDesc>& capture) {
        const auto start = Clock::now();
        RunCapture(
            start, capture.size(),
            [&](std::optional<std::size_t> full) {
                if (full) {
                    Outgoing(capture[*full], start);
                }
            },
            [] {});
        const auto onset =
            std::find_if(m_decoded.begin(), m_decoded.end(), [](std::int16_t s) { return std::abs(s) >= kHeard; });
        if (onset == m_decoded.end()) {
            return std::nullopt;
        }
        const double onsetMs = static_cast<double>(onset - m_decoded.begin()) * 1000 / kCodecRate;
        return m_firstArrivalMs + m_marginMs + onsetMs - kOnsetMs;
    }

private:
    void Outgoing(const AudioBufferDesc& buffer, Clock::time_point start) {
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
                Encode(start);
            }
        }
    }

    void Encode(Clock::time_point start) {
        std::uint8_t* frame = m_frames.data() + m_framesInPacket * 2 * kFrameSamples;
        const opus_int32 bytes = opus_encode(m_encoder, m_frame.data(), kFrameSamples, frame, 2 * kFrameSamples);
        if (bytes > 0) {
            opus_repacketizer_cat(m_repacketizer, frame, bytes);
        }
        if (++m_framesInPacket < kFramesPerPacket) {
            return;
        }
        m_framesInPacket = 0;
        std::array<std::uint8_t, kFramesPerPacket * 2 * kFrameSamples> packet{};
        const opus_int32 length = opus_repacketizer_out(m_repacketizer, packet.data(), packet.size());
        opus_repacketizer_init(m_repacketizer);
        if (length <= 0) {
            return;
        }
        const std::size_t padded = (static_cast<std::size_t>(length) + kBlock - 1) / kBlock * kBlock;
        std::array<std::uint8_t, packet.size() + kBlock> sealed{};
        m_encrypt.Run(packet.data(), sealed.data(), padded);
        Incoming(sealed.data(), padded, length, start);
    }

    void Incoming(const std::uint8_t* sealed, std::size_t padded, opus_int32 length, Clock::time_point start) {
        if (!m_arrived) {
            m_arrived = true;
            m_firstArrivalMs = MsSince(start, Clock::now());
        }
        std::array<std::uint8_t, kFramesPerPacket * 2 * kFrameSamples + kBlock> plain{};
        m_decrypt.Run(sealed, plain.data(), padded);
        std::array<opus_int16, kFramesPerPacket * kFrameSamples> pcm{};
        const int decoded = opus_decode(m_decoder, plain.data(), length, pcm.data(), pcm.size(), 0);
        m_decoded.insert(m_decoded.end(), pcm.begin(), pcm.begin() + std::max(decoded, 0));
    }

    std::uint32_t m_marginMs;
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
    std::uint32_t m_fill = 0;
    std::vector<std::int16_t> m_decoded;
    bool m_arrived = false;
    double m_firstArrivalMs = 0;
};

// The margin the sender's jitter buffer holds now (reading it changes nothing: the stream is empty).
std::uint32_t MarginMs(CJitterBuffersManager& jitter) {
    const auto buffer = jitter.GetBuffer(kSender, kPacketMs);
    const auto margin = static_cast<std::uint32_t>(std::max(buffer->GetMarginMs(), 0));
    jitter.ReleaseBuffer(nullptr, kSender, buffer);
    return margin;
}

// A sender's first message meets the jitter buffer's first margin (the BufferMargin setting's default); a later one
// the margin the buffer learnt from the messages before it.
void MouthToEar(benchmark::State& state) {
    plat::SelectAudioSystems({"null"});
    const auto rate = static_cast<std::uint32_t>(state.range(0));
    const bool later = state.range(1) != 0;
    const CAudioFormat format(16, 1, rate);
    const auto capture = Capture(format);
    std::vector<double> ours;
    std::vector<double> raw;
    std::uint32_t marginMs = 0;
    for (auto _ : state) {
        for (int repetition = 0; repetition < kRepetitions; ++repetition) {
            const auto jitter = std::make_shared<CJitterBuffersManager>(nullptr);
            if (later) {
                OurRoads(format, jitter).MouthToEarMs(capture);
            }
            marginMs = MarginMs(*jitter);
            const auto measureOurs = [&] {
                if (const auto ms = OurRoads(format, jitter).MouthToEarMs(capture)) {
                    ours.push_back(*ms);
                }
            };
            const auto measureRaw = [&] {
                if (const auto ms = RawRoads(rate, marginMs).MouthToEarMs(capture)) {
                    raw.push_back(*ms);
                }
            };
            repetition % 2 == 0 ? (measureOurs(), measureRaw()) : (measureRaw(), measureOurs());
        }
    }
    const double oursMs = bench::Median(ours);
    const double rawMs = bench::Median(raw);
    const double aimMs = kPacketMs + marginMs + 10;
    state.counters["ours_ms"] = oursMs;
    state.counters["raw_ms"] = rawMs;
    state.counters["ratio"] = rawMs > 0 ? oursMs / rawMs : 0;
    state.counters["margin_ms"] = marginMs;
    state.counters["aim_ms"] = aimMs;
    std::printf(
        "MouthToEar at %u Hz, %s message: %.1f ms (raw %.1f ms, %zu and %zu of %d heard), margin %u ms, "
        "aim <= %.0f ms: %s\n",
        rate, later ? "a later" : "the first", oursMs, rawMs, ours.size(), raw.size(), kRepetitions, marginMs, aimMs,
        !ours.empty() && oursMs <= aimMs ? "met" : "NOT met");
}

BENCHMARK(MouthToEar)
    ->ArgNames({"rate", "later"})
    ->Args({16000, 0})
    ->Args({48000, 0})
    ->Args({16000, 1})
    ->Args({48000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
