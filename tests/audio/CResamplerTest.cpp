#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/CResampler.h"
#include "tests/support/AudioSignals.h"
#include "tests/support/RecordingClient.h"

namespace {

using namespace plat;
using Bytes = std::vector<BYTE>;

Bytes Sine(const WAVEFORMATEX& format, std::size_t frames) {
    return test::EncodeFrames(test::Sine(1000, 0.5, format.nSamplesPerSec, frames), *DescribePcm(format));
}

std::vector<float> Values(const Bytes& bytes, const WAVEFORMATEX& format) {
    return test::Middle(test::DecodeChannel(bytes.data(), bytes.size(), *DescribePcm(format)), 1600, 1600);
}

// One second of 44.1 kHz stereo in blocks of 10 ms comes out as 16 kHz mono of the same tone and level.
TEST(CResampler, ConvertsAStereoSineToMonoAtAnotherRate) {
    test::RecordingClient client;
    CResampler resampler(&client);
    const WAVEFORMATEX input = MakePcmFormat(16, 2, 44100);
    resampler.Init(input, CAudioFormat(16, 1, 16000));
    const Bytes sine = Sine(input, 44100);
    Bytes output;
    for (std::size_t at = 0; at < sine.size(); at += 1764) {
        const AudioHeaderDesc block = resampler.Process(sine.data() + at, 1764);
        ASSERT_FALSE(block.IsEmpty());
        EXPECT_NEAR(block.length, 320, 11);
        output.insert(output.end(), block.data.get(), block.data.get() + block.length);
    }
    EXPECT_NEAR(output.size(), 32000, 11);
    const std::vector<float> values = Values(output, MakePcmFormat(16, 1, 16000));
    EXPECT_NEAR(test::EstimateFrequency(values, 16000), 1000, 5);
    EXPECT_NEAR(test::RmsDb(values), test::RmsDb(Values(sine, input)), 0.5);
    EXPECT_EQ(client.Log().Count(L"Resampling"), 0u);
}

// Four channels are more than the PCM converter mixes, so its result is empty: the failure goes to the owner's
// log and the speexdsp result, whose length fits, is handed out. Without an owner nothing is logged.
TEST(CResampler, LogsAnImplausibleBlockToItsOwner) {
    test::RecordingClient client;
    CResampler logged(&client);
    CResampler silent(nullptr);
    const WAVEFORMATEX input = MakePcmFormat(16, 4, 44100);
    const Bytes sine = Sine(input, 882);
    for (CResampler* resampler : {&logged, &silent}) {
        resampler->Init(input, CAudioFormat(16, 2, 16000));
        EXPECT_NEAR(resampler->Process(sine.data(), 3528).length, 640, 11);
    }
    ASSERT_EQ(client.Log().Count(L"Resampling 44100=>16000 failure, src 3528,acm0,spx"), 1u);
    EXPECT_EQ(client.Log().Entries().back().level, 2);
    EXPECT_NE(client.Log().Entries().back().line.find(L",ver640"), std::wstring::npos);
}

TEST(CResampler, HandsOutNothingForNoInput) {
    test::RecordingClient client;
    CResampler resampler(&client);
    resampler.Init(MakePcmFormat(16, 2, 44100), CAudioFormat(16, 1, 16000));
    EXPECT_TRUE(resampler.Process(nullptr, 0).IsEmpty());
    EXPECT_EQ(client.Log().Count(L"Resampling"), 0u);
}

// Stop frees the speexdsp converter and sets the rates to 1:1, so a block gives nothing and is logged against
// the 1:1 expectation; Init makes the resampler work again.
TEST(CResampler, AfterStopOnlyTheConverterCouldAnswerUntilTheNextInit) {
    test::RecordingClient client;
    CResampler resampler(&client);
    EXPECT_FALSE(resampler.IsReady());
    EXPECT_EQ(resampler.InputBytesFor(320), 0u);
    const WAVEFORMATEX input = MakePcmFormat(16, 2, 44100);
    resampler.Init(input, CAudioFormat(16, 1, 16000));
    EXPECT_TRUE(resampler.IsReady());
    EXPECT_EQ(resampler.InputBytesFor(320), 1764u);
    resampler.Stop();
    EXPECT_FALSE(resampler.IsReady());
    const Bytes sine = Sine(input, 441);
    EXPECT_TRUE(resampler.Process(sine.data(), 1764).IsEmpty());
    EXPECT_EQ(client.Log().Count(L"Resampling 1=>1 failure, src 1764,acm0,spx0,ver882"), 1u);
    resampler.Init(input, CAudioFormat(16, 1, 16000));
    EXPECT_TRUE(resampler.IsReady());
    EXPECT_NEAR(resampler.Process(sine.data(), 1764).length, 320, 11);
    EXPECT_EQ(client.Log().Count(L"Resampling"), 1u);
}

}  // namespace
