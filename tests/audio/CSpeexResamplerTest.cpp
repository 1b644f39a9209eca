/*
 * Feeds blocks built in memory to CSpeexResampler and checks the sizes and signals it gives back.
 * Constant input shows the reduction to 16 bits in the last output sample, once the filter has
 * settled; a sine shows the written formats by tone and level. The output buffer is sized with
 * OutputCapacity, passed to Convert and cut to the byte count Convert returns.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "audio/CSpeexResampler.h"
#include "tests/support/AudioSignals.h"

namespace {

using namespace plat;
using Bytes = std::vector<BYTE>;

using test::FloatFormat;

// Runs `frames` copies of one input frame through the resampler in one block and returns the output.
Bytes ConvertConstant(CSpeexResampler& resampler, const Bytes& frame, std::size_t frames) {
    Bytes input;
    for (std::size_t i = 0; i < frames; ++i) {
        input.insert(input.end(), frame.begin(), frame.end());
    }
    Bytes output(resampler.OutputCapacity(static_cast<std::uint32_t>(input.size())));
    output.resize(resampler.Convert(input.data(), static_cast<std::uint32_t>(input.size()), output.data(),
                                    static_cast<std::uint32_t>(output.size())));
    return output;
}

// The output must hold at least two bytes, since size() - 2 would wrap on an empty vector; the
// caller asserts the size first.
std::int16_t LastSample16(const Bytes& output) {
    std::int16_t sample;
    std::memcpy(&sample, output.data() + output.size() - 2, 2);
    return sample;
}

// Each capacity is the exact converted length plus 12 bytes. 1764 bytes of 16-bit stereo are 441
// frames, which become 160 mono frames or 320 bytes, so 332; 160 frames at 8000 Hz become 960
// frames of 8 bytes, so 7680 + 12 = 7692.
TEST(CSpeexResampler, SizesItsOutputByTheFormats) {
    const struct {
        WaveFormatRecord input;
        WaveFormatRecord output;
        std::uint32_t bytes;
        std::uint32_t capacity;
    } cases[] = {
        {MakePcmFormat(16, 2, 44100), MakePcmFormat(16, 1, 16000), 1764, 332},
        {MakePcmFormat(16, 1, 8000), FloatFormat(32, 2, 48000), 320, 7692},
        {MakePcmFormat(16, 1, 16000), MakePcmFormat(16, 1, 16000), 640, 652},
        {MakePcmFormat(8, 1, 8000), MakePcmFormat(16, 1, 16000), 100, 412},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CSpeexResampler(c.input, c.output).OutputCapacity(c.bytes), c.capacity) << c.bytes;
    }
}

// Constant input settles to the value the reduction to 16 bits gives.
TEST(CSpeexResampler, ReducesEverySampleTypeTo16Bits) {
    const WaveFormatRecord mono16 = MakePcmFormat(16, 1, 16000);
    // Float -0.5 scales to -0.5 * 32767 = -16383.5; 8-bit samples are centred on 128, so 0xFF
    // gives (255 - 128) * 256 = 32512. The wider integers are little-endian and keep their top 16
    // bits. The right channel is 0, so mixing would show as 5000 instead of 10000.
    const struct {
        const char* name;
        WaveFormatRecord input;
        Bytes frame;
        std::int16_t expected;
    } cases[] = {
        {"float 1.0", FloatFormat(32, 1, 48000), {0x00, 0x00, 0x80, 0x3F}, 32767},
        {"float -0.5", FloatFormat(32, 1, 16000), {0x00, 0x00, 0x00, 0xBF}, -16383},
        {"8-bit", MakePcmFormat(8, 1, 16000), {0xFF}, 32512},
        {"24-bit", MakePcmFormat(24, 1, 16000), {0x56, 0x34, 0x12}, 0x1234},
        {"32-bit", MakePcmFormat(32, 1, 32000), {0xFF, 0xFF, 0x34, 0x12}, 0x1234},
        {"stereo keeps the left channel", MakePcmFormat(16, 2, 16000), {0x10, 0x27, 0x00, 0x00}, 10000},
        {"stereo float keeps the left channel", FloatFormat(32, 2, 16000), {0x00, 0x00, 0x00, 0x3F, 0, 0, 0, 0}, 16384},
    };
    for (const auto& c : cases) {
        CSpeexResampler resampler(c.input, mono16);
        const Bytes output = ConvertConstant(resampler, c.frame, c.input.format.nSamplesPerSec / 2);
        ASSERT_GT(output.size(), 2u) << c.name;
        EXPECT_NEAR(LastSample16(output), c.expected, 1) << c.name;
    }
}

TEST(CSpeexResampler, WritesEveryOutputChannelAndSampleType) {
    const std::vector<float> sine = test::Sine(440, 0.5, 8000, 8000);
    const Bytes input = test::EncodeFrames(sine, *DescribePcm(MakePcmFormat(16, 1, 8000)));
    for (const WAVEFORMATEX& output :
         {FloatFormat(32, 2, 16000), MakePcmFormat(32, 2, 22050), MakePcmFormat(8, 1, 11025)}) {
        const PcmLayout layout = *DescribePcm(output);
        CSpeexResampler resampler(MakePcmFormat(16, 1, 8000), output);
        Bytes converted(resampler.OutputCapacity(static_cast<std::uint32_t>(input.size())));
        converted.resize(resampler.Convert(input.data(), static_cast<std::uint32_t>(input.size()), converted.data(),
                                           static_cast<std::uint32_t>(converted.size())));
        // The input lasts one second, so the frame count is the output rate, give or take two
        // frames: for stereo float 16000 * 8 = 128000 bytes, within 16.
        EXPECT_NEAR(converted.size(), layout.rate * layout.BlockAlign(), 2 * layout.BlockAlign());
        for (unsigned channel = 0; channel < layout.channels; ++channel) {
            const auto values = test::Middle(test::DecodeChannel(converted.data(), converted.size(), layout, channel),
                                             layout.rate / 10, layout.rate / 10);
            EXPECT_NEAR(test::EstimateFrequency(values, layout.rate), 440, 5);
            EXPECT_NEAR(test::RmsDb(values), test::RmsDb(test::Middle(sine, 800, 800)), 0.5);
        }
    }
}

// 800 input frames would make 1600 output frames of 4 bytes, but 99 bytes hold only 24 whole ones,
// so 96 bytes are written and no frame is cut.
TEST(CSpeexResampler, StopsAtItsCapacity) {
    CSpeexResampler resampler(MakePcmFormat(16, 1, 8000), MakePcmFormat(16, 2, 16000));
    const Bytes input(1600, 0);
    Bytes output(100);
    EXPECT_EQ(resampler.Convert(input.data(), 1600, output.data(), 99), 96u);
}

TEST(CSpeexResampler, ConvertsNothingBetweenFormatsItCannotRead) {
    WAVEFORMATEX adpcm = MakePcmFormat(4, 1, 8000);
    adpcm.wFormatTag = 2;
    CSpeexResampler resampler(adpcm, MakePcmFormat(16, 1, 16000));
    Bytes input(100, 1);
    Bytes output(400);
    // The capacity is 0 for such an input, and Convert returns 0 even when it is given a buffer
    // with room.
    EXPECT_EQ(resampler.OutputCapacity(100), 0u);
    EXPECT_EQ(resampler.Convert(input.data(), 100, output.data(), 400), 0u);
}

}  // namespace
