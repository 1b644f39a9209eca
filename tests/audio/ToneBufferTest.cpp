/*
 * Checks the generated tone buffer for its length and its exact sample values: a 1000 Hz sine in
 * 16-bit samples, 32 to the millisecond.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "audio/ToneBuffer.h"

namespace test {
namespace {

// Copies the bytes instead of casting the pointer, which avoids alignment and aliasing trouble. An
// odd last byte would be dropped.
std::vector<std::int16_t> Samples(const std::vector<std::uint8_t>& buffer) {
    std::vector<std::int16_t> samples(buffer.size() / 2);
    std::memcpy(samples.data(), buffer.data(), samples.size() * 2);
    return samples;
}

TEST(ToneBufferTest, HoldsOnePeriodOf32SamplesPerMillisecond) {
    struct Case {
        std::uint32_t ms;
        std::size_t samples;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 32}, Case{3, 96}, Case{250, 8000}, Case{2000, 64000}}) {
        const std::vector<std::uint8_t> buffer = audio::BuildToneBuffer(c.ms);
        EXPECT_EQ(buffer.size(), c.samples * 2) << c.ms << " ms";
    }
}

TEST(ToneBufferTest, EveryPeriodIsTheTruncatedSineOfA1000HzTone) {
    const std::vector<std::int16_t> samples = Samples(audio::BuildToneBuffer(3));
    ASSERT_EQ(samples.size(), 96u);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // One period is 32 samples, so i % 32 demands that each of the three periods starts again
        // at phase zero.
        const double phase = 2 * std::numbers::pi * static_cast<double>(i % 32) / 32;
        // The cast cuts toward zero: sample 4 is 16380.8 and becomes 16380, where rounding would
        // give 16381.
        EXPECT_EQ(samples[i], static_cast<std::int16_t>(std::sin(phase) * 23166)) << "sample " << i;
    }
    // These fixed values hold independently of the formula used in the loop.
    EXPECT_EQ(samples[0], 0);
    EXPECT_EQ(samples[8], 23166) << "the peak a quarter period in";
    EXPECT_EQ(samples[24], -23166);
}

}  // namespace
}  // namespace test
