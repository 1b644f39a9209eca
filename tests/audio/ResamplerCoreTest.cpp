/*
 * Feeds known sines through a ResamplerCore and checks the length and pitch of what comes back,
 * which of the two converters ran, and what was logged. Each test makes its own resampler, calls
 * Init with an input and an output format, and passes raw byte blocks to Process. The fixture
 * supplies the logger and a sink that keeps its lines. A log line containing "Resampling" stands
 * for a conversion that went wrong, so the tests of good conversions expect none.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "audio/ResamplerCore.h"
#include "foundation/CLogger.h"
#include "tests/support/AudioSignals.h"
#include "tests/support/LogSink.h"

namespace {

using namespace plat;
using Bytes = std::vector<BYTE>;

class ResamplerCoreTest : public testing::Test {
protected:
    // The sink is declared after the logger, yet it already exists here, because all members are
    // initialised before the constructor body runs.
    ResamplerCoreTest() { m_logger.AddDevice(m_sink); }

    // Encodes a 1000 Hz sine at half scale in the layout of the format. The result of DescribePcm
    // is dereferenced unchecked, so the format must be one it can describe.
    Bytes Sine(const WAVEFORMATEX& format, std::size_t frames) {
        return test::EncodeFrames(test::Sine(1000, 0.5, format.nSamplesPerSec, frames), *DescribePcm(format));
    }

    CLogger m_logger;
    std::shared_ptr<test::LogSink> m_sink = std::make_shared<test::LogSink>();
};

TEST_F(ResamplerCoreTest, TakesTheConverterResultWhenItsLengthFitsTheRates) {
    ResamplerCore resampler(&m_logger);
    const WAVEFORMATEX input = MakePcmFormat(16, 2, 44100);
    resampler.Init(input, CAudioFormat(16, 1, 16000));
    EXPECT_TRUE(resampler.IsReady());
    const Bytes sine = Sine(input, 44100);
    Bytes output;
    // A block of 1764 bytes is 441 stereo frames of 4 bytes, or 10 ms at 44100 Hz. The second of
    // sound holds 176400 bytes, which makes exactly 100 blocks.
    for (std::size_t at = 0; at < sine.size(); at += 1764) {
        const AudioHeaderDesc block = resampler.Process(sine.data() + at, 1764);
        // 10 ms at 16000 Hz is 160 mono frames, or 320 bytes. The tolerance lets single blocks
        // come out a few frames longer or shorter.
        EXPECT_NEAR(block.length, 320, 11);
        output.insert(output.end(), block.data.get(), block.data.get() + block.length);
    }
    const auto values = test::Middle(
        test::DecodeChannel(output.data(), output.size(), *DescribePcm(MakePcmFormat(16, 1, 16000))), 1600, 1600);
    // A length that fits does not prove the rate is right, so the pitch is measured too. Samples
    // taken over without a rate change would put the tone near 363 Hz (1000 * 16000 / 44100).
    EXPECT_NEAR(test::EstimateFrequency(values, 16000), 1000, 5);
    EXPECT_EQ(m_sink->Count(L"Resampling"), 0u);
    EXPECT_EQ(resampler.ConversionsRun().acm, 100u);
    EXPECT_EQ(resampler.ConversionsRun().speex, 0u);
}

// The capture road: 20 ms blocks of mono 16-bit capture at each capture rate converted to the codec's 16000 Hz.
// Every block is converted once, by the PCM converter, and the sine comes out at its frequency.
TEST_F(ResamplerCoreTest, ConvertsEachCaptureBlockOnce) {
    for (const DWORD rate : {16000u, 24000u, 32000u, 48000u}) {
        SCOPED_TRACE(rate);
        ResamplerCore resampler(&m_logger);
        const WAVEFORMATEX input = MakePcmFormat(16, 1, rate);
        resampler.Init(input, CAudioFormat(16, 1, 16000));
        const Bytes sine = Sine(input, rate);
        // The bytes of 20 ms in mono 16-bit: 48000 / 50 * 2 = 1920, and 640 at 16000 Hz. One
        // second is therefore 50 blocks at each of the four rates.
        const std::uint32_t block = rate / 50 * 2;
        Bytes output;
        for (std::size_t at = 0; at + block <= sine.size(); at += block) {
            const AudioHeaderDesc converted = resampler.Process(sine.data() + at, block);
            output.insert(output.end(), converted.data.get(), converted.data.get() + converted.length);
        }
        EXPECT_EQ(resampler.ConversionsRun().acm, 50u);
        EXPECT_EQ(resampler.ConversionsRun().speex, 0u);
        // One second at 16000 Hz mono 16-bit is 32000 bytes. The tolerance covers the whole
        // second, so small losses in each block would add up and show here.
        EXPECT_NEAR(static_cast<double>(output.size()), 32000.0, 22.0);
        const auto values = test::Middle(
            test::DecodeChannel(output.data(), output.size(), *DescribePcm(MakePcmFormat(16, 1, 16000))), 1600, 1600);
        EXPECT_NEAR(test::EstimateFrequency(values, 16000), 1000, 5);
    }
    EXPECT_EQ(m_sink->Count(L"Resampling"), 0u);
}

TEST_F(ResamplerCoreTest, EqualRatesWithAChannelChangeStillConvert) {
    ResamplerCore resampler(&m_logger);
    const WAVEFORMATEX input = MakePcmFormat(16, 2, 16000);
    resampler.Init(input, CAudioFormat(16, 1, 16000));
    const Bytes sine = Sine(input, 320);
    // 1280 bytes are 320 stereo frames. The rate stays the same, so 320 mono frames of 2 bytes
    // come out, exactly 640 bytes.
    EXPECT_EQ(resampler.Process(sine.data(), 1280).length, 640u);
    EXPECT_EQ(m_sink->Count(L"Resampling"), 0u);
}

// Four channels are more than the PCM converter mixes into two, so its result is empty and the speexdsp result,
// whose length fits, is taken; the failure is logged.
TEST_F(ResamplerCoreTest, FallsBackToSpeexWhenTheConverterFails) {
    ResamplerCore resampler(&m_logger);
    const WAVEFORMATEX input = MakePcmFormat(16, 4, 44100);
    resampler.Init(input, CAudioFormat(16, 2, 16000));
    const Bytes sine = Sine(input, 882);
    // A frame of four 16-bit channels takes 8 bytes, so 3528 bytes are 441 frames, half of the
    // sine made above. They become about 160 stereo frames, or 640 bytes.
    const AudioHeaderDesc output = resampler.Process(sine.data(), 3528);
    EXPECT_NEAR(output.length, 640, 11);
    ASSERT_EQ(m_sink->Count(L"Resampling 44100=>16000 failure, src 3528,acm0,spx"), 1u);
    EXPECT_EQ(m_sink->Entries().back().level, 2);
    // The number after "ver" is the length the rates call for, 160 frames of 4 bytes.
    EXPECT_NE(m_sink->Entries().back().line.find(L",ver640"), std::wstring::npos);
    EXPECT_EQ(resampler.ConversionsRun().speex, 1u);
}

TEST_F(ResamplerCoreTest, AfterStopOnlyTheConverterCouldAnswer) {
    ResamplerCore resampler(&m_logger);
    const WAVEFORMATEX input = MakePcmFormat(16, 2, 44100);
    resampler.Init(input, CAudioFormat(16, 1, 16000));
    resampler.Stop();
    EXPECT_FALSE(resampler.IsReady());
    const Bytes sine = Sine(input, 441);
    EXPECT_TRUE(resampler.Process(sine.data(), 1764).IsEmpty());
    // After Stop the line shows both rates as 1 while the channel counts still apply: 1764 bytes
    // are 441 stereo frames, and 441 mono frames make the expected 882 bytes.
    EXPECT_EQ(m_sink->Count(L"Resampling 1=>1 failure, src 1764,acm0,spx0,ver882"), 1u);
}

TEST_F(ResamplerCoreTest, NamesTheInputForAnOutputLength) {
    ResamplerCore resampler;
    // Before Init there are no formats to reckon with, so the answer is 0.
    EXPECT_EQ(resampler.InputBytesFor(320), 0u);
    resampler.Init(MakePcmFormat(16, 2, 44100), CAudioFormat(16, 1, 16000));
    EXPECT_EQ(resampler.InputBytesFor(320), 1764u);
    // The odd byte is no whole output frame, so 321 bytes count as 160 frames, just as 320 do.
    EXPECT_EQ(resampler.InputBytesFor(321), 1764u);
    // One output frame needs 44100 / 16000 = 2.76 input frames, which becomes 3 whole frames of 4
    // bytes.
    EXPECT_EQ(resampler.InputBytesFor(2), 12u);
    resampler.Init(MakePcmFormat(8, 1, 8000), CAudioFormat(16, 2, 22050));
    // 2205 stereo frames at 22050 Hz last 100 ms, which is 800 frames of one byte at 8000 Hz. The
    // second Init replaces the formats of the first.
    EXPECT_EQ(resampler.InputBytesFor(4 * 2205), 800u);
}

}  // namespace
