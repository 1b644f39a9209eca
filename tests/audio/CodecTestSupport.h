#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/CAudioFilterDeflateBase.h"
#include "audio/CAudioFilterInflateBase.h"
#include "audio/CJitterBuffersManager.h"
#include "tests/audio/ClientSettings.h"
#include "tests/audio/RecordingFilter.h"
#include "tests/support/AudioSignals.h"

namespace test {

// A sine of `frequency` Hz with peak `amplitude` (1 is full scale), `count` 16-bit samples at `rate`.
std::vector<std::int16_t> SineSamples(double frequency, double amplitude, std::uint32_t rate, std::size_t count);
// 16-bit samples as values of full scale 1, for the signal measures of the shared helpers.
std::vector<float> ToValues(const std::vector<std::int16_t>& samples);
// How alike two recordings of the same speech are: the best correlation of their 10 ms level envelopes over
// shifts of `b` by up to 100 ms (codec delay). 1 is the same envelope.
double EnvelopeSimilarity(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b, std::uint32_t rate);

// The 16-bit samples of a raw file.
std::vector<std::int16_t> ReadRawSamples(const std::filesystem::path& path);
// Whether `decoded` carries the tone of `sine` (at `rate`): within `hertz` of `frequency` and `db` of the sine's
// level, away from the first and last 200 ms, where codecs settle.
::testing::AssertionResult HoldsTone(const std::vector<std::int16_t>& decoded, const std::vector<std::int16_t>& sine,
                                     std::uint32_t rate, double frequency, double hertz, double db);
// Whether `decoded` is the speech of `reference` (at `rate`): within `db` of its level and with an envelope
// similarity above `similarity`.
::testing::AssertionResult HoldsSpeech(const std::vector<std::int16_t>& decoded,
                                       const std::vector<std::int16_t>& reference, std::uint32_t rate, double db,
                                       double similarity);

// Whether `decoder`, given the stream header `bytes`, became ready to play `rate` Hz in packets of `packetMs`, or,
// for a rate of 0, stayed unready.
::testing::AssertionResult TakesHeader(CAudioFilterDeflateBase& decoder, const std::vector<std::uint8_t>& bytes,
                                       std::uint32_t rate, std::uint32_t packetMs);

// "Hello there, how are you today": 16-bit mono samples at 16000 Hz.
std::vector<std::int16_t> SpeechFixture();
constexpr std::uint32_t kSpeechRate = 16000;

// Pushes `samples` into `filter` in buffers of `bufferMs` of `format`; the last buffer may be shorter.
void PushSamples(CAudioFilter& filter, const std::vector<std::int16_t>& samples, const CAudioFormat& format,
                 std::uint32_t bufferMs);
// `size` pseudo-random bytes, the same for the same size: packets no encoder wrote.
std::vector<std::uint8_t> GarbageBytes(std::size_t size);
// The samples of a codec's output.
std::vector<std::int16_t> SamplesOf(const AudioHeaderDesc& pcm);
// Every sample the recording filter received, in order.
std::vector<std::int16_t> AllSamples(const RecordingFilter& recorder);

// What an encoder produced for one stream.
struct EncodedStream {
    AudioHeaderDesc header;
    std::vector<RecordingFilter::Received> packets;
    std::uint32_t packetMs = 0;
};
// Starts `encoder` for `format`, feeds it `samples` in 20 ms buffers and stops it.
EncodedStream EncodeStream(CAudioFilterInflateBase& encoder, const std::vector<std::int16_t>& samples,
                           const CAudioFormat& format);
// Gives `decoder` (without jitter mode) the stream's header and packets, in order, and stops it; every sample it
// pushed.
std::vector<std::int16_t> DecodeStream(CAudioFilterDeflateBase& decoder, const EncodedStream& stream);

// Counts how often it is told its audio was played.
class CountingCallback : public ISoundBufferPlayCallback {
public:
    void OnPlayed() override { ++played; }
    std::atomic<int> played = 0;
};

// A jitter-buffer manager of `client` whose new buffers start with `marginMs`, written into its `settings`.
std::shared_ptr<CJitterBuffersManager> MakeJitterManager(RecordingClient& client, ClientSettings& settings,
                                                         int marginMs);

}  // namespace test
