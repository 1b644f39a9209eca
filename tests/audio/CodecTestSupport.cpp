/*
 * Makes test signals, runs them through encoders and decoders and judges what comes out. Samples
 * are pushed into an encoder in short buffers, a RecordingFilter at its end keeps the packets, and
 * those go with the stream header through a decoder into another recorder. Since codecs change
 * samples and add delay, results are compared by tone, level and envelope and not sample by
 * sample. The judging functions return an assertion result that carries the measured values for
 * the failure text.
 */
#include "tests/audio/CodecTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

namespace test {

std::vector<std::int16_t> SineSamples(double frequency, double amplitude, std::uint32_t rate, std::size_t count) {
    const std::vector<float> values = Sine(frequency, amplitude, rate, count);
    std::vector<std::int16_t> samples(values.size());
    // Scales by 32767, so an amplitude of 1 reaches 32767 and still fits 16 bits; a higher
    // amplitude would not fit.
    std::transform(values.begin(), values.end(), samples.begin(),
                   [](float value) { return static_cast<std::int16_t>(std::lround(value * 32767)); });
    return samples;
}

std::vector<float> ToValues(const std::vector<std::int16_t>& samples) {
    std::vector<float> values(samples.size());
    // Divides by 32768, so that the lowest sample, -32768, becomes exactly -1 and no value leaves
    // the range from -1 to 1.
    std::transform(samples.begin(), samples.end(), values.begin(),
                   [](std::int16_t sample) { return static_cast<float>(sample) / 32768; });
    return values;
}

namespace {

// The level (RMS) of each whole window; samples left over at the end are dropped. The window must
// be above 0, since the loop advances by it.
std::vector<double> Envelope(const std::vector<std::int16_t>& samples, std::size_t window) {
    std::vector<double> envelope;
    for (std::size_t start = 0; start + window <= samples.size(); start += window) {
        double sum = 0;
        for (std::size_t i = start; i < start + window; ++i) {
            sum += static_cast<double>(samples[i]) * samples[i];
        }
        envelope.push_back(std::sqrt(sum / static_cast<double>(window)));
    }
    return envelope;
}

double Correlation(const std::vector<double>& a, const std::vector<double>& b, std::size_t shift) {
    // Compares only where both envelopes have values. The inner minimum keeps the unsigned
    // difference from wrapping when the shift exceeds b: with 300 and 302 values and a shift of 5,
    // 297 pairs are left.
    const std::size_t count = std::min(a.size(), b.size() - std::min(shift, b.size()));
    double ab = 0;
    double aa = 0;
    double bb = 0;
    for (std::size_t i = 0; i < count; ++i) {
        ab += a[i] * b[i + shift];
        aa += a[i] * a[i];
        bb += b[i + shift] * b[i + shift];
    }
    // Silence on one side would divide by zero and counts as no likeness. Otherwise the result
    // lies between 0 and 1, as levels are not negative, and does not depend on loudness: an
    // envelope of half the height still gives 1.
    return aa == 0 || bb == 0 ? 0 : ab / std::sqrt(aa * bb);
}

}  // namespace

double EnvelopeSimilarity(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b, std::uint32_t rate) {
    // 10 ms per window, 160 samples at 16000 Hz, so the shifts 0 to 10 cover delays up to 100 ms.
    // Only b is shifted, so the delayed recording has to be the second argument.
    const std::size_t window = rate / 100;
    const std::vector<double> left = Envelope(a, window);
    const std::vector<double> right = Envelope(b, window);
    double best = 0;
    for (std::size_t shift = 0; shift <= 10; ++shift) {
        best = std::max(best, Correlation(left, right, shift));
    }
    return best;
}

::testing::AssertionResult HoldsTone(const std::vector<std::int16_t>& decoded, const std::vector<std::int16_t>& sine,
                                     std::uint32_t rate, double frequency, double hertz, double db) {
    const std::vector<float> middle = Middle(ToValues(decoded), rate / 5, rate / 5);
    const double found = EstimateFrequency(middle, rate);
    const double level = RmsDb(middle);
    // Taken over the whole sine, whose level is steady, while the decoded side is measured only in
    // its middle.
    const double wanted = RmsDb(ToValues(sine));
    if (std::abs(found - frequency) > hertz || std::abs(level - wanted) > db) {
        return ::testing::AssertionFailure()
               << found << " Hz at " << level << " dB, not " << frequency << " Hz at " << wanted << " dB";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult HoldsSpeech(const std::vector<std::int16_t>& decoded,
                                       const std::vector<std::int16_t>& reference, std::uint32_t rate, double db,
                                       double similarity) {
    const double level = RmsDb(ToValues(decoded));
    const double wanted = RmsDb(ToValues(reference));
    // The decoded samples go second because they are the ones that lag. The level is checked on
    // its own, since the similarity ignores loudness.
    const double found = EnvelopeSimilarity(reference, decoded, rate);
    if (std::abs(level - wanted) > db || found <= similarity) {
        return ::testing::AssertionFailure()
               << level << " dB with similarity " << found << ", not " << wanted << " dB above " << similarity;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult TakesHeader(CAudioFilterDeflateBase& decoder, const std::vector<std::uint8_t>& bytes,
                                       std::uint32_t rate, std::uint32_t packetMs) {
    decoder.SetHeader({MakeBytes(bytes).data, static_cast<std::uint32_t>(bytes.size())});
    const bool ready = decoder.IsReady();
    const CAudioFormat format = decoder.GetOutputFormat();
    const std::uint32_t duration = decoder.GetPacketDuration();
    // Readiness has to match first: a rate of 0 expects the header to be refused. Format and
    // duration are compared only when the decoder is ready, so an unready one passes for rate 0
    // whatever it reports.
    if (ready != (rate != 0) || (ready && (format != CAudioFormat(16, 1, rate) || duration != packetMs))) {
        return ::testing::AssertionFailure() << (ready ? "ready for " : "not ready, ") << format.sampleRate
                                             << " Hz in packets of " << duration << " ms";
    }
    return ::testing::AssertionSuccess();
}

std::vector<std::int16_t> ReadRawSamples(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // An odd last byte is dropped. A file that cannot be opened reads as no bytes and gives an
    // empty vector, not an error.
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(std::int16_t));
    return samples;
}

std::vector<std::int16_t> SpeechFixture() {
    return ReadRawSamples(std::filesystem::path(TALVIK_AUDIO_FIXTURES) / "speech_s16_16000_mono.raw");
}

void PushSamples(CAudioFilter& filter, const std::vector<std::int16_t>& samples, const CAudioFormat& format,
                 std::uint32_t bufferMs) {
    // At 16000 Hz and 20 ms this is 16 * 20 = 320 samples. It counts samples of a single channel,
    // so the format is expected to be mono.
    const std::size_t perBuffer = format.sampleRate / 1000 * bufferMs;
    for (std::size_t start = 0; start < samples.size(); start += perBuffer) {
        const std::size_t end = std::min(samples.size(), start + perBuffer);
        filter.ProcessBuffer(MakeSamples(
            {samples.begin() + static_cast<std::ptrdiff_t>(start), samples.begin() + static_cast<std::ptrdiff_t>(end)},
            &format));
    }
}

std::vector<std::uint8_t> GarbageBytes(std::size_t size) {
    // Seeding with the size makes a failure repeatable. The distribution draws int, because the
    // standard does not allow it a byte type, and its exact values may differ between standard
    // libraries.
    std::mt19937 generator(static_cast<std::uint32_t>(size));
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::uint8_t> bytes(size);
    for (auto& value : bytes) {
        value = static_cast<std::uint8_t>(byte(generator));
    }
    return bytes;
}

std::vector<std::int16_t> SamplesOf(const AudioHeaderDesc& pcm) {
    // An empty result is answered without touching its data pointer; otherwise a copy of the bytes
    // goes to the overload that takes a byte vector.
    return pcm.IsEmpty() ? std::vector<std::int16_t>()
                         : SamplesOf(std::vector<std::uint8_t>(pcm.data.get(), pcm.data.get() + pcm.length));
}

std::vector<std::int16_t> AllSamples(const RecordingFilter& recorder) {
    std::vector<std::int16_t> samples;
    for (const auto& received : recorder.received) {
        const std::vector<std::int16_t> part = SamplesOf(received.bytes);
        samples.insert(samples.end(), part.begin(), part.end());
    }
    return samples;
}

EncodedStream EncodeStream(CAudioFilterInflateBase& encoder, const std::vector<std::int16_t>& samples,
                           const CAudioFormat& format) {
    auto recorder = std::make_shared<RecordingFilter>();
    EncodedStream stream;
    // If the encoder does not start, the stream stays at its defaults: empty header, no packets, 0
    // ms.
    if (!encoder.Start(recorder, &format)) {
        return stream;
    }
    // Header and packet duration are read after Start, which gives the encoder its format, and
    // before Stop.
    stream.header = encoder.GetHeader();
    stream.packetMs = encoder.GetPacketDuration();
    PushSamples(encoder, samples, format, 20);
    encoder.Stop();
    // Copied after Stop, so packets the encoder pushes while stopping are included.
    stream.packets = recorder->received;
    return stream;
}

std::vector<std::int16_t> DecodeStream(CAudioFilterDeflateBase& decoder, const EncodedStream& stream) {
    auto recorder = std::make_shared<RecordingFilter>();
    // The header goes in before Start and the packets. A stream without one skips this step,
    // leaving the decoder as the caller set it up.
    if (!stream.header.IsEmpty()) {
        decoder.SetHeader(stream.header);
    }
    decoder.Start(recorder, nullptr);  // keeps the destination even where the header made the codec
    for (const auto& packet : stream.packets) {
        // Each packet keeps the index the recorder noted for it, so the decoder sees the encoder's
        // numbering.
        decoder.ProcessBuffer(MakeBytes(packet.bytes, packet.index));
    }
    decoder.Stop();
    return AllSamples(*recorder);
}

std::shared_ptr<CJitterBuffersManager> MakeJitterManager(RecordingClient& client, ClientSettings& settings,
                                                         int marginMs) {
    // The margin is loaded before the manager is made. The settings have to be those of the same
    // client, as that is where the manager gets them; a margin of 300 writes {"BufferMargin":
    // 300}.
    settings.Load(R"({"BufferMargin": )" + std::to_string(marginMs) + "}");
    return std::make_shared<CJitterBuffersManager>(&client);
}

}  // namespace test
