/*
 * Feeds the Speex preprocessor synthetic audio and compares what reaches a recording sink with
 * what went in. One test sends a pulsed tone in noise for six seconds, then measures tone and
 * noise separately over the last period, when the noise estimate has had time to form. The other
 * checks which buffers bypass the processing or are dropped. Both rely on ProcessBuffer()
 * delivering its result to the sink before it returns.
 */
#include "audio/CSpeexPreprocessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "tests/audio/RecordingFilter.h"

namespace {

constexpr unsigned kRate = 16000;
constexpr std::size_t kFrames = 320;  // 20 ms
constexpr double kToneHz = 1000;

struct Chain {
    // The member initializers below run before this body, so both filters exist when they are
    // connected.
    Chain() { preprocessor->SetDestination(sink); }
    std::shared_ptr<CSpeexPreprocessor> preprocessor = std::make_shared<CSpeexPreprocessor>();
    std::shared_ptr<test::RecordingFilter> sink = std::make_shared<test::RecordingFilter>();
};

// A tone that comes and goes as speech does (a steady one would count as noise): on for the first 10 buffers of
// every 30.
constexpr std::uint32_t kPeriodBuffers = 30;
// At 20 ms a buffer the tone sounds for 200 ms and rests for 400 ms.
constexpr std::uint32_t kToneBuffers = 10;

bool ToneIsOn(std::uint32_t buffer) {
    return buffer % kPeriodBuffers < kToneBuffers;
}

// The amplitude of the tone in `samples` (a least-squares fit of a sine and a cosine at its frequency).
double ToneAmplitude(const std::vector<double>& samples) {
    double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double phase = 2 * std::numbers::pi * kToneHz * static_cast<double>(i) / kRate;
        const double s = std::sin(phase);
        const double c = std::cos(phase);
        ss += s * s, sc += s * c, cc += c * c, ys += samples[i] * s, yc += samples[i] * c;
    }
    // Solves the two normal equations, a * ss + b * sc = ys and a * sc + b * cc = yc, by Cramer's
    // rule.
    const double det = ss * cc - sc * sc;
    return std::hypot((ys * cc - yc * sc) / det, (yc * ss - ys * sc) / det);
}

// The samples must not be empty, as the mean would divide zero by zero.
double Rms(const std::vector<double>& samples) {
    double sum = 0;
    for (double sample : samples) {
        sum += sample * sample;
    }
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

// The tone's amplitude while on and the noise's RMS while the tone is off, over the last period.
struct ToneAndNoise {
    double tone;
    double noise;
};

// Needs at least one full period of buffers, since the start index is unsigned and would wrap
// below zero. The count should be a multiple of the period, so that the tone buffers are
// consecutive. With 300 buffers it reads 270 to 299: the tone from 273 to 279 and the noise from
// 285 to 299.
ToneAndNoise Measure(const std::vector<std::vector<double>>& buffers) {
    std::vector<double> tone;
    std::vector<double> noise;
    for (std::uint32_t buffer = static_cast<std::uint32_t>(buffers.size()) - kPeriodBuffers; buffer < buffers.size();
         ++buffer) {
        // The first buffers after a change are the preprocessor's to settle.
        const std::uint32_t phase = buffer % kPeriodBuffers;
        if (ToneIsOn(buffer) && phase >= 3) {
            tone.insert(tone.end(), buffers[buffer].begin(), buffers[buffer].end());
        } else if (!ToneIsOn(buffer) && phase >= kToneBuffers + 5) {
            noise.insert(noise.end(), buffers[buffer].begin(), buffers[buffer].end());
        }
    }
    return {ToneAmplitude(tone), Rms(noise)};
}

TEST(SpeexPreprocessorTest, NoiseIsLoweredAndTheToneKept) {
    Chain chain;
    const CAudioFormat format(16, 1, kRate);
    // The fixed seed gives the same noise on every run with the same standard library.
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 600);
    std::vector<std::vector<double>> input;
    std::vector<std::vector<double>> output;
    for (std::uint32_t buffer = 0; buffer < 10 * kPeriodBuffers; ++buffer) {  // 6 s: the noise estimate needs a while
        std::vector<std::int16_t> samples(kFrames);
        input.emplace_back();
        for (std::size_t i = 0; i < kFrames; ++i) {
            // Time runs on across buffers, so the tone has no phase jump where two buffers meet.
            const double t = static_cast<double>(buffer * kFrames + i) / kRate;
            const double tone = ToneIsOn(buffer) ? 8000 * std::sin(2 * std::numbers::pi * kToneHz * t) : 0;
            input.back().push_back(tone + noise(random));
            // A tone of 8000 with noise of deviation 600 stays far from the 16-bit limits, so no
            // clipping disturbs the measurement.
            samples[i] = static_cast<std::int16_t>(std::lround(input.back().back()));
        }
        chain.preprocessor->ProcessBuffer(test::MakeSamples(samples, &format, buffer));
        // One buffer in gives one buffer out at once; without that, back() below could be an older
        // buffer.
        ASSERT_EQ(chain.sink->received.size(), buffer + 1u);
        output.emplace_back();
        for (std::int16_t sample : test::SamplesOf(chain.sink->received.back().bytes)) {
            output.back().push_back(sample);
        }
    }
    const ToneAndNoise before = Measure(input);
    const ToneAndNoise after = Measure(output);
    EXPECT_GT(after.tone, 0.7 * before.tone) << "the tone is kept: " << after.tone << " of " << before.tone;
    EXPECT_LT(after.noise, 0.5 * before.noise)
        << "the noise is lowered by more than 6 dB: " << after.noise << " of " << before.noise;
}

TEST(SpeexPreprocessorTest, OtherLengthsAndFormatsPassUnchangedAndEmptyBuffersAreDropped) {
    Chain chain;
    const CAudioFormat mono(16, 1, kRate);
    const CAudioFormat stereo(16, 2, kRate);
    const CAudioFormat bytes(8, 1, kRate);
    // An ordinary buffer goes first, so the cases below meet a preprocessor that has already
    // handled 320 mono samples.
    chain.preprocessor->ProcessBuffer(test::MakeSamples(std::vector<std::int16_t>(kFrames, 100), &mono));
    struct Case {
        const char* name;
        std::size_t samples;
        const CAudioFormat* format;
    };
    // The helper counts 16-bit values, so the 8-bit case passes 160 of them to make 320 one-byte
    // samples. The stereo case has as many bytes as the mono buffer and differs in its format
    // alone.
    const Case cases[] = {{"a shorter buffer", kFrames / 2, &mono},
                          {"a longer buffer", kFrames * 2, &mono},
                          {"stereo", kFrames, &stereo},
                          {"8-bit", kFrames / 2, &bytes},
                          {"no format", kFrames, nullptr}};
    for (const auto& c : cases) {
        std::vector<std::int16_t> samples(c.samples);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            // The subtraction is unsigned and wraps below 1000, but the cast to 16 bits brings the
            // negative value back: i = 1 gives 37 - 1000 = -963. The pattern varies, so any
            // processing would show.
            samples[i] = static_cast<std::int16_t>(i * 37 % 2000 - 1000);
        }
        chain.sink->received.clear();
        chain.preprocessor->ProcessBuffer(test::MakeSamples(samples, c.format, 9));
        ASSERT_EQ(chain.sink->received.size(), 1u) << c.name;
        EXPECT_EQ(test::SamplesOf(chain.sink->received[0].bytes), samples) << c.name;
        EXPECT_EQ(chain.sink->received[0].index, 9u) << c.name;
    }
    chain.sink->received.clear();
    for (const CAudioFormat* format : {&mono, &stereo}) {
        // Each format is tried with the descriptor as constructed, then with a pointer to an array
        // of zero bytes.
        AudioBufferDesc empty;
        empty.format = format;
        chain.preprocessor->ProcessBuffer(empty);
        empty.data = std::make_shared<std::uint8_t[]>(0);
        chain.preprocessor->ProcessBuffer(empty);
    }
    EXPECT_TRUE(chain.sink->received.empty());
}

}  // namespace
