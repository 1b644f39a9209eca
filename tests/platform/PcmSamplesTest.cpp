/*
 * Writes single float samples as 8, 16, 24 and 32-bit integer PCM and compares the bytes with a
 * table. Each row goes through MakePcmFormat and DescribePcm to a layout, which WriteSample then
 * follows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/audio/PcmSamples.h"

namespace {

using namespace plat;
using Bytes = std::vector<BYTE>;

// Integer samples round half to even, as the default rounding mode does, and are held to their range however far
// beyond it the value lies.
TEST(PcmSamples, IntegerWritesRoundHalfToEvenAndHoldToTheRange) {
    // The bytes are little-endian, and 8-bit samples are unsigned around 0x80. Dividing by a power
    // of two is exact in float here, so the halves are true ties: 1.5 steps round to 2 and give
    // 0x82, -2.5 round to -2 and give 0x7E. 32767.5 would round to 32768 and is held at 32767,
    // 0x7FFF.
    const struct {
        const char* name;
        WORD bits;
        float value;
        Bytes expected;
    } cases[] = {
        {"8-bit half a step", 8, 0.5f / 128, {0x80}},
        {"8-bit one and a half steps", 8, 1.5f / 128, {0x82}},
        {"8-bit minus two and a half steps", 8, -2.5f / 128, {0x7E}},
        {"16-bit two and a half steps", 16, 2.5f / 32768, {0x02, 0x00}},
        {"16-bit three and a half steps", 16, 3.5f / 32768, {0x04, 0x00}},
        {"16-bit minus half a step", 16, -0.5f / 32768, {0x00, 0x00}},
        {"16-bit minus one and a half steps", 16, -1.5f / 32768, {0xFE, 0xFF}},
        {"16-bit half a step below full scale", 16, 32767.5f / 32768, {0xFF, 0x7F}},
        {"16-bit infinity", 16, INFINITY, {0xFF, 0x7F}},
        {"16-bit minus infinity", 16, -INFINITY, {0x00, 0x80}},
        {"24-bit one and a half steps", 24, 1.5f / 8388608, {0x02, 0x00, 0x00}},
        {"32-bit half a step", 32, std::ldexp(0.5f, -31), {0x00, 0x00, 0x00, 0x00}},
        {"32-bit one and a half steps", 32, std::ldexp(1.5f, -31), {0x02, 0x00, 0x00, 0x00}},
        {"32-bit full scale", 32, 1.0f, {0xFF, 0xFF, 0xFF, 0x7F}},
        {"32-bit minus full scale", 32, -1.0f, {0x00, 0x00, 0x00, 0x80}},
        {"32-bit far beyond full scale", 32, 1e30f, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const auto& c : cases) {
        const PcmLayout layout = *DescribePcm(MakePcmFormat(c.bits, 1, 8000));
        // With one channel the buffer holds exactly one sample, so the comparison covers every
        // byte written.
        Bytes written(layout.bytesPerSample);
        WriteSample(written.data(), layout, c.value);
        EXPECT_EQ(written, c.expected) << c.name;
    }
}

}  // namespace
