/*
 * Exercises a PCM converter that is opened for one output format, takes blocks in that or another
 * format and collects the result for reading. Blocks already in the output format are appended
 * unchanged, while others are converted first. Write answers with the input bytes it took, 0 when
 * it refuses, and Read removes bytes from the front. Closing ends the writing but leaves the
 * collected output readable. Results are compared exactly where no resampling takes place and
 * within a tolerance where it does.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "audio/CAcm.h"
#include "tests/support/AudioSignals.h"

namespace {

using namespace plat;
using Bytes = std::vector<BYTE>;

Bytes ReadAll(CAcm& acm) {
    Bytes bytes(acm.GetAvailable());
    // `length` goes in as the room in the buffer and comes back as the bytes read. An empty output
    // skips the call, because an empty vector may have a null `data()` and a null buffer only asks
    // for the size.
    DWORD length = static_cast<DWORD>(bytes.size());
    if (length > 0) {
        acm.Read(bytes.data(), length);
    }
    bytes.resize(length);
    return bytes;
}

// `frames` counts frames, so a mono result has twice as many bytes; the block offsets below rely
// on this.
Bytes Sine16(double frequency, DWORD rate, std::size_t frames, unsigned channels = 1) {
    return test::EncodeFrames(test::Sine(frequency, 0.5, rate, frames),
                              *DescribePcm(MakePcmFormat(16, static_cast<WORD>(channels), rate)));
}

TEST(CAcm, OpensOnlyForPlainPcmWhileClosedAndCollecting) {
    WAVEFORMATEX withExtra = MakePcmFormat(16, 2, 44100);
    // The tag still says PCM, so the extra size alone must cause the refusal.
    withExtra.cbSize = 2;
    WAVEFORMATEX floating = MakePcmFormat(32, 2, 44100);
    floating.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
    CAcm acm;
    EXPECT_FALSE(acm.OpenOutput(withExtra));
    EXPECT_FALSE(acm.OpenOutput(floating));
    EXPECT_TRUE(acm.OpenOutput(MakePcmFormat(16, 2, 44100)));
    // Refused only because the converter is already open; other tests open this same format.
    EXPECT_FALSE(acm.OpenOutput(MakePcmFormat(16, 1, 16000)));
    CAcm stage(CAcm::Mode::Converting);
    // The same format that the collecting converter accepted: here the mode is what refuses it.
    EXPECT_FALSE(stage.OpenOutput(MakePcmFormat(16, 2, 44100)));
    EXPECT_FALSE(stage.IsOpen());
}

TEST(CAcm, AppendsBlocksInTheOutputFormatAsTheyAre) {
    CAcm acm;
    ASSERT_TRUE(acm.OpenOutput(MakePcmFormat(16, 2, 44100)));
    const Bytes block = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(acm.Write(MakePcmFormat(16, 2, 44100), block.data(), 8), 8u);
    DWORD length = 0;
    // A null buffer asks for the size and takes nothing away, as the later reads still find all 8
    // bytes.
    EXPECT_EQ(acm.Read(nullptr, length), 8u);
    Bytes front(3);
    length = 3;
    // Reads count bytes, not frames: 3 bytes end inside a 4-byte stereo frame, and the rest
    // follows on from there.
    EXPECT_EQ(acm.Read(front.data(), length), 3u);
    EXPECT_EQ(front, (Bytes{1, 2, 3}));
    EXPECT_EQ(ReadAll(acm), (Bytes{4, 5, 6, 7, 8}));
}

TEST(CAcm, ReadOfAnEmptyOutputGivesNothing) {
    CAcm acm;
    Bytes buffer(16);
    DWORD length = 16;
    EXPECT_EQ(acm.Read(buffer.data(), length), 0u);
    EXPECT_EQ(length, 0u);
    ASSERT_TRUE(acm.OpenOutput(MakePcmFormat(16, 1, 16000)));
    // The read above set `length` to 0, so the room has to be given again.
    length = 16;
    EXPECT_EQ(acm.Read(buffer.data(), length), 0u);
    EXPECT_EQ(length, 0u);
}

// 16 kHz mono blocks after 32 kHz ones: the stage is flushed and opened again for the new format, and each block
// comes out at the output's rate and channels.
TEST(CAcm, ConvertsForeignBlocksAndFollowsAChangeOfInputFormat) {
    CAcm acm;
    ASSERT_TRUE(acm.OpenOutput(MakePcmFormat(16, 2, 44100)));
    const struct {
        DWORD rate;
        DWORD frames;
    } inputs[] = {{32000, 320}, {16000, 160}, {32000, 640}};
    for (const auto& input : inputs) {
        // One second of tone for each row, written in blocks of 10, 10 and 20 ms. The third row
        // returns to 32 kHz, so the input format changes in both directions.
        const Bytes sine = Sine16(1000, input.rate, input.rate);
        std::size_t total = 0;
        Bytes output;
        for (std::size_t at = 0; at < sine.size(); at += input.frames * 2) {
            ASSERT_EQ(acm.Write(MakePcmFormat(16, 1, input.rate), sine.data() + at, input.frames * 2),
                      input.frames * 2);
            const Bytes converted = ReadAll(acm);
            // For 320 frames at 32 kHz: 320 * 44100 / 32000 = 441 frames of 4 bytes, or 1764
            // bytes, give or take less than 3 frames.
            EXPECT_NEAR(converted.size(), input.frames * 44100.0 / input.rate * 4, 11);
            total += converted.size();
            output.insert(output.end(), converted.begin(), converted.end());
        }
        // Over the whole second only 8 frames of error are allowed, so small deviations of single
        // blocks must even out instead of adding up.
        EXPECT_NEAR(total, 44100 * 4, 8 * 4) << input.rate;
        const PcmLayout stereo = *DescribePcm(MakePcmFormat(16, 2, 44100));
        // The input is mono, so both output channels have to carry the tone.
        for (unsigned channel = 0; channel < 2; ++channel) {
            const auto values =
                test::Middle(test::DecodeChannel(output.data(), output.size(), stereo, channel), 4410, 4410);
            EXPECT_NEAR(test::EstimateFrequency(values, 44100), 1000, 5);
        }
    }
}

TEST(CAcm, RefusesBlocksThePcmConverterCannotRead) {
    CAcm acm;
    ASSERT_TRUE(acm.OpenOutput(MakePcmFormat(16, 2, 44100)));
    WAVEFORMATEX adpcm = MakePcmFormat(4, 1, 8000);
    adpcm.wFormatTag = 2;
    const Bytes block(400, 1);
    EXPECT_EQ(acm.Write(adpcm, block.data(), 400), 0u);
    // Plain 16-bit PCM at the output's own rate, so the four channels are what is refused.
    EXPECT_EQ(acm.Write(MakePcmFormat(16, 4, 44100), block.data(), 400), 0u);
    EXPECT_EQ(acm.GetAvailable(), 0u);
    EXPECT_EQ(acm.Write(MakePcmFormat(16, 1, 44100), block.data(), 400), 400u);
    // 400 bytes are 200 mono frames. The rate is the same, so they become exactly 200 stereo
    // frames of 4 bytes, or 800 bytes.
    EXPECT_EQ(acm.GetAvailable(), 800u);
}

TEST(CAcm, DropsWhatPassesTheOutputCap) {
    CAcm acm;
    ASSERT_TRUE(acm.OpenOutput(MakePcmFormat(16, 2, 44100)));
    const Bytes block(1000000, 7);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(acm.Write(MakePcmFormat(16, 2, 44100), block.data(), 1000000), 1000000u);
    }
    // The cap is 6553600 bytes. Six blocks fill 6000000, so the seventh is taken only in part,
    // 553600 bytes, and the next not at all.
    EXPECT_EQ(acm.Write(MakePcmFormat(16, 2, 44100), block.data(), 1000000), 553600u);
    EXPECT_EQ(acm.Write(MakePcmFormat(16, 2, 44100), block.data(), 1000000), 0u);
    EXPECT_EQ(acm.GetAvailable(), 6553600u);
}

TEST(CAcm, KeepsItsOutputReadableAfterCloseAndOpensAgain) {
    CAcm acm;
    ASSERT_TRUE(acm.OpenOutput(MakePcmFormat(16, 1, 16000)));
    const Bytes sine = Sine16(500, 8000, 800);
    ASSERT_EQ(acm.Write(MakePcmFormat(16, 1, 8000), sine.data(), 1600), 1600u);
    // This converter is a collecting one, so the call meant for the other mode leaves it open.
    acm.CloseIfConverting();
    EXPECT_TRUE(acm.IsOpen());
    acm.CloseIfCollecting();
    EXPECT_FALSE(acm.IsOpen());
    // The block is in the output format, so being closed is the only reason for the refusal.
    EXPECT_EQ(acm.Write(MakePcmFormat(16, 1, 16000), sine.data(), 1600), 0u);
    // 800 frames at 8 kHz last 0.1 s, which is 1600 frames or 3200 bytes at 16 kHz.
    EXPECT_NEAR(ReadAll(acm).size(), 3200, 11);
    ASSERT_TRUE(acm.OpenOutput(MakePcmFormat(16, 1, 8000)));
    EXPECT_EQ(acm.Write(MakePcmFormat(16, 1, 8000), sine.data(), 1600), 1600u);
    // An exact match also shows that nothing from the earlier format or conversion leaks into the
    // reopened output.
    EXPECT_EQ(ReadAll(acm), sine);
}

}  // namespace
