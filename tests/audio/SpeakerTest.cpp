/*
 * Follows the speaker through opening, playing, changing format, failing, switching device,
 * resetting and stopping, all on the null device. Tests push buffers, wait with Eventually for
 * what the speaker's threads do without the clock, and use HoldsOnlyAfter or Play where virtual
 * time has to pass. Playbacks then shows what reached the device, with one entry for each
 * successful opening, holding its format, its bytes and its opening and closing ticks. Most
 * buffers are kNarrow, 8000 Hz mono 16-bit, so 100 ms is 1600 bytes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/CUserSettingsWin32.h"
#include "platform/audio/PcmSamples.h"
#include "tests/audio/SpeakerFixture.h"
#include "tests/audio/VoiceFormats.h"
#include "tests/support/AudioSignals.h"
#include "tests/support/VirtualTime.h"

namespace {

using test::PlayedRecorder;

class Speaker : public test::SpeakerFixture {};

// The empty device record plays through the wave mapper, here the null device.
TEST_F(Speaker, TheFirstBufferOpensTheDefaultDeviceInItsFormat) {
    // Building the speaker opens nothing. The device is opened by the first buffer, on another
    // thread, hence the wait below.
    EXPECT_FALSE(m_speaker->IsReady());
    const std::vector<std::uint8_t> tone = test::Tone(kNarrow, 100);
    const auto played = Push(tone, kNarrow);
    EXPECT_TRUE(test::Eventually([&] { return m_speaker->IsReady(); }));
    ASSERT_EQ(Playbacks().size(), 1u);
    EXPECT_EQ(Playbacks()[0].format.nSamplesPerSec, 8000u);
    EXPECT_EQ(Playbacks()[0].format.nChannels, 1);
    EXPECT_EQ(Playbacks()[0].format.wBitsPerSample, 16);

    EXPECT_TRUE(test::HoldsOnlyAfter(
        *m_clock, [&] { return played->Played(); }, 100));
    // The bytes arrive unchanged, so no conversion took place on the way.
    EXPECT_EQ(Playbacks()[0].played, tone);
    EXPECT_EQ(played->Calls(), 1);
}

TEST_F(Speaker, ACallbackFiresOnceThePositionPassesItsLastSample) {
    // The two buffers end at 40 ms and 100 ms of the same playback. The second callback therefore
    // needs 60 ms more, not 60 ms from the start.
    const auto first = Push(test::Tone(kNarrow, 40), kNarrow);
    const auto second = Push(test::Tone(kNarrow, 60), kNarrow);
    EXPECT_TRUE(test::HoldsOnlyAfter(
        *m_clock, [&] { return first->Played(); }, 40));
    EXPECT_FALSE(second->Played());
    EXPECT_TRUE(test::HoldsOnlyAfter(
        *m_clock, [&] { return second->Played(); }, 60));
}

TEST_F(Speaker, AnEmptyBufferWritesOneEmptyHeaderAndCompletesAtOnce) {
    const auto played = Push({}, kNarrow);
    // The clock is not moved: with no samples to wait for, the callback comes without any time
    // passing. The device is opened all the same.
    EXPECT_TRUE(test::Eventually([&] { return played->Played(); }));
    ASSERT_EQ(Playbacks().size(), 1u);
    EXPECT_TRUE(Playbacks()[0].played.empty());
    EXPECT_TRUE(test::Eventually([&] { return m_speaker->GetBuffered() == 0; }));
}

TEST_F(Speaker, AFormatChangeDrainsAndReopensWithoutLosingASample) {
    const std::vector<std::uint8_t> narrow = test::Tone(kNarrow, 100, 300);
    const std::vector<std::uint8_t> wide = test::Tone(kWide, 100, 500);
    const auto first = Push(narrow, kNarrow);
    const auto second = Push(wide, kWide);
    // The second opening is part of the condition, because the device may only be reopened once
    // the first format has played to its end.
    EXPECT_TRUE(test::HoldsOnlyAfter(
        *m_clock, [&] { return first->Played() && Playbacks().size() == 2; }, 100));
    EXPECT_TRUE(test::HoldsOnlyAfter(
        *m_clock, [&] { return second->Played(); }, 100));

    const std::vector<plat::NullPlayback> playbacks = Playbacks();
    ASSERT_EQ(playbacks.size(), 2u);
    EXPECT_EQ(playbacks[0].format.nSamplesPerSec, 8000u);
    EXPECT_EQ(playbacks[0].played, narrow);
    // The first device plays its full 100 ms before it closes, and the next opens at the same
    // tick, so there is neither a cut nor a gap.
    EXPECT_EQ(playbacks[0].closeTick, playbacks[0].openTick + 100);
    EXPECT_EQ(playbacks[1].format.nSamplesPerSec, 16000u);
    EXPECT_EQ(playbacks[1].openTick, playbacks[0].closeTick);
    EXPECT_EQ(playbacks[1].played, wide);
}

// A format the device refuses, and every format while the setting forces it, plays at 44.1 kHz 16-bit stereo
// through the converter; the tone keeps its frequency.
TEST_F(Speaker, ARefusedFormatPlaysAtCdFormatWithTheTonesFrequencyKept) {
    const struct {
        const char* name;
        bool refused;
        bool forced;
        int logLevel;
    } cases[] = {
        {"refused by the device", true, false, 2},
        {"forced by the setting", false, true, 0},
    };
    for (const auto& c : cases) {
        // Drops the playbacks of the case before, so that each case finds exactly one.
        plat::NullAudio::Instance().Clear();
        if (c.refused) {
            plat::NullAudio::Instance().SetOpenResult([](plat::AudioFlow, const plat::WAVEFORMATEX& format) {
                // Only the tone's own rate is refused, so the second attempt at 44100 Hz goes
                // through.
                return format.nSamplesPerSec == 8000 ? plat::WAVERR_BADFORMAT : plat::MMSYSERR_NOERROR;
            });
        }
        // The speaker gets this same settings object through the client, so the change reaches it
        // before the push below opens the device.
        m_settings->SetForceCDFmt(c.forced);
        const auto played = Push(test::Tone(kNarrow, 500), kNarrow);
        ASSERT_TRUE(test::Eventually([&] { return m_speaker->IsReady(); })) << c.name;
        Play(500);
        EXPECT_TRUE(test::Eventually([&] { return played->Played(); })) << c.name;

        const std::vector<plat::NullPlayback> playbacks = Playbacks();
        ASSERT_EQ(playbacks.size(), 1u) << c.name;
        EXPECT_EQ(playbacks[0].format.nSamplesPerSec, 44100u) << c.name;
        EXPECT_EQ(playbacks[0].format.nChannels, 2) << c.name;
        const plat::PcmLayout layout = *plat::DescribePcm(playbacks[0].format);
        // The mono tone must be heard in both channels of the stereo output, so each is decoded
        // and measured by itself.
        for (unsigned channel = 0; channel < 2; ++channel) {
            const std::vector<float> values = test::Middle(
                test::DecodeChannel(playbacks[0].played.data(), playbacks[0].played.size(), layout, channel), 2000,
                2000);
            EXPECT_NEAR(test::EstimateFrequency(values, 44100), 440, 1) << c.name;
        }
        // 0x20 is WAVERR_BADFORMAT. The forced case writes the same line although the device
        // refused nothing, but at level 0, and the level keeps the counts of the two cases apart.
        EXPECT_EQ(Logged(L"Failed waveOutOpen, result 0x00000020, trying 44100 kHz 16 bit stereo", c.logLevel), 1u)
            << c.name;
        // Closes the device so that the next case opens it afresh. A device left open would
        // already have its format.
        m_speaker->Stop();
    }
}

TEST_F(Speaker, TwoFailingPassesCloseTheDeviceAndTheNextBufferReopensIt) {
    plat::NullAudio::Instance().FailWrites(2);
    const auto first = Push(test::Tone(kNarrow, 100), kNarrow);
    // Waiting here puts the two refused writes in separate passes. It is the second failing pass
    // in a row that closes the device.
    EXPECT_TRUE(test::Eventually([&] { return first->Played(); }));
    const auto second = Push(test::Tone(kNarrow, 100), kNarrow);
    // A refused buffer is still reported as played, so a producer waiting for its callback is not
    // left hanging.
    EXPECT_TRUE(test::Eventually([&] { return second->Played() && !m_speaker->IsReady(); }));
    EXPECT_EQ(Logged(L"Audio: wOW returned error 1", 2), 2u);
    EXPECT_EQ(Logged(L"Instant failures on writing audio. Try to reopen device", 2), 1u);

    const std::vector<std::uint8_t> tone = test::Tone(kNarrow, 100);
    const auto third = Push(tone, kNarrow);
    EXPECT_TRUE(test::HoldsOnlyAfter(
        *m_clock, [&] { return third->Played(); }, 100));
    // The first entry took no bytes at all and was closed. The second holds the third tone whole,
    // so nothing of the refused buffers was sent again.
    const std::vector<plat::NullPlayback> playbacks = Playbacks();
    ASSERT_EQ(playbacks.size(), 2u);
    EXPECT_TRUE(playbacks[0].played.empty());
    EXPECT_NE(playbacks[0].closeTick, 0u);
    EXPECT_EQ(playbacks[1].played, tone);
}

TEST_F(Speaker, AnOpeningFailureReportsTheBufferPlayedAndTheNextBufferTriesAgain) {
    // Refuses every format, so the attempt at 44.1 kHz cannot help either. MMSYSERR_ALLOCATED is
    // 4, the result shown in the log line.
    plat::NullAudio::Instance().SetOpenResult(
        [](plat::AudioFlow, const plat::WAVEFORMATEX&) { return plat::MMSYSERR_ALLOCATED; });
    const auto refused = Push(test::Tone(kNarrow, 100), kNarrow);
    EXPECT_TRUE(test::Eventually([&] { return refused->Played(); }));
    EXPECT_FALSE(m_speaker->IsReady());
    EXPECT_EQ(Logged(L"Failed waveOutOpen, result 0x00000004", 2), 1u);

    // Without a function the device accepts openings again.
    plat::NullAudio::Instance().SetOpenResult(nullptr);
    const auto played = Push(test::Tone(kNarrow, 100), kNarrow);
    EXPECT_TRUE(test::HoldsOnlyAfter(
        *m_clock, [&] { return played->Played(); }, 100));
    // Openings that failed leave no entry, so the one playback is the second buffer's.
    EXPECT_EQ(Playbacks().size(), 1u);
}

TEST_F(Speaker, SetDeviceReopensOnlyForAnotherDevice) {
    Push(test::Tone(kNarrow, 100), kNarrow);
    ASSERT_TRUE(test::Eventually([&] { return m_speaker->IsReady(); }));
    // The speaker starts with the empty record, so this is no change and the device stays open.
    m_speaker->SetDevice({});
    EXPECT_TRUE(m_speaker->IsReady());
    // This record leads to the same null device, but it differs from the empty one, and that is
    // enough to close the device.
    m_speaker->SetDevice({0, L"talvik-null", L"Null device", -1});
    EXPECT_FALSE(m_speaker->IsReady());
    // SetDevice closes but does not open. The second playback appears only with the next buffer.
    ASSERT_EQ(Playbacks().size(), 1u);
    EXPECT_NE(Playbacks()[0].closeTick, 0u);

    const auto played = Push(test::Tone(kNarrow, 100), kNarrow);
    EXPECT_TRUE(test::HoldsOnlyAfter(
        *m_clock, [&] { return played->Played(); }, 100));
    EXPECT_EQ(Playbacks().size(), 2u);
}

// Two headers, so that a third buffer waits while the first two play.
class SpeakerWithTwoHeaders : public test::SpeakerFixture {
protected:
    SpeakerWithTwoHeaders() : SpeakerFixture({"null"}, 2) {}
};

TEST_F(SpeakerWithTwoHeaders, ResetReportsThePendingCallbacksDropsTheQueuedAndRestartsThePosition) {
    const auto first = Push(test::Tone(kNarrow, 100), kNarrow);
    const auto second = Push(test::Tone(kNarrow, 100), kNarrow);
    // 3200 bytes are both buffers of 1600, so both headers are now at the device. A third buffer
    // pushed earlier might find a free header and not be left waiting.
    ASSERT_TRUE(test::Eventually([&] { return !Playbacks().empty() && Playbacks()[0].taken == 3200; }));
    const auto queued = Push(test::Tone(kNarrow, 100), kNarrow);
    Play(50);

    m_speaker->Reset();
    // Checked without waiting, since Reset makes the pending callbacks before it returns. The
    // queued buffer never reached the device and gets no callback.
    EXPECT_EQ(first->Calls(), 1);
    EXPECT_EQ(second->Calls(), 1);
    EXPECT_EQ(queued->Calls(), 0);
    EXPECT_EQ(Playbacks()[0].resets, 1u);
    // 50 ms at 16 bytes a millisecond: playing broke off in the middle of the first buffer.
    EXPECT_EQ(Playbacks()[0].played.size(), 800u);

    // The device, with nothing left to play, no longer waits for the clock.
    ASSERT_TRUE(test::Eventually([&] { return m_clock->Sleepers() == 0; }));
    const auto next = Push(test::Tone(kNarrow, 100), kNarrow);
    // The full 100 ms are needed again. A position still counted from before the reset would make
    // this callback come at the wrong time.
    EXPECT_TRUE(test::HoldsOnlyAfter(
        *m_clock, [&] { return next->Played(); }, 100));
    EXPECT_EQ(queued->Calls(), 0);
}

TEST_F(SpeakerWithTwoHeaders, StopReportsThePendingCallbacksAndDropsTheQueuedOnes) {
    const auto first = Push(test::Tone(kNarrow, 100), kNarrow);
    const auto second = Push(test::Tone(kNarrow, 100), kNarrow);
    ASSERT_TRUE(test::Eventually([&] { return !Playbacks().empty() && Playbacks()[0].taken == 3200; }));
    const auto queued = Push(test::Tone(kNarrow, 100), kNarrow);
    Play(50);

    // Differs from Reset in that the device is closed as well, so the speaker is no longer ready
    // and has nothing buffered.
    m_speaker->Stop();
    EXPECT_EQ(first->Calls(), 1);
    EXPECT_EQ(second->Calls(), 1);
    EXPECT_EQ(queued->Calls(), 0);
    EXPECT_FALSE(m_speaker->IsReady());
    EXPECT_EQ(m_speaker->GetBuffered(), 0);
    EXPECT_NE(Playbacks()[0].closeTick, 0u);
}

}  // namespace
