#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "tests/audio/SpeakerFixture.h"
#include "tests/audio/VoiceFormats.h"
#include "tests/support/VirtualTime.h"

namespace {

using test::PlayedRecorder;

class SpeakerFaults : public test::SpeakerFixture {};

// A play-finished callback that asks the speaker something from another thread and waits for the answer, as a
// producer handing the news to its own thread does: the speaker holds none of its locks while calling it.
TEST_F(SpeakerFaults, APlayFinishedCallbackMayWaitForAnotherThreadThatCallsTheSpeaker) {
    std::atomic<bool> answered{false};
    auto recorder = std::make_shared<PlayedRecorder>([&] {
        auto other = std::async(std::launch::async, [&] { return m_speaker->GetBuffered(); });
        answered = other.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    });
    Push(test::Tone(kNarrow, 100), kNarrow, recorder);
    Play(100);
    EXPECT_TRUE(test::Eventually([&] { return recorder->Played(); }));
    EXPECT_TRUE(answered);
}

// The callback of the auxiliary player pushes the next sound from inside the speaker's report.
TEST_F(SpeakerFaults, APlayFinishedCallbackMayPushTheNextBuffer) {
    std::shared_ptr<PlayedRecorder> next;
    const std::vector<std::uint8_t> tone = test::Tone(kNarrow, 100);
    const auto first = Push(tone, kNarrow, std::make_shared<PlayedRecorder>([&] { next = Push(tone, kNarrow); }));
    Play(100);
    ASSERT_TRUE(test::Eventually([&] { return first->Played(); }));
    EXPECT_TRUE(test::HoldsOnlyAfter(
        *m_clock, [&] { return next && next->Played(); }, 100));
}

// Silence plays as long as the audio it stands for, so a callback fires when its silence has played, and the
// callbacks of the audio after a silent stretch when that audio has played.
TEST_F(SpeakerFaults, InSilentModeACallbackFiresWhenItsSilenceHasPlayed) {
    m_speaker->SetSilent(true);
    const auto silent = Push(test::Tone(kNarrow, 100), kNarrow);
    EXPECT_TRUE(test::HoldsOnlyAfter(
        *m_clock, [&] { return silent->Played(); }, 100));
    EXPECT_EQ(Playbacks()[0].played, std::vector<std::uint8_t>(1600, 0));

    m_speaker->SetSilent(false);
    const std::vector<std::uint8_t> tone = test::Tone(kNarrow, 100);
    const auto audible = Push(tone, kNarrow);
    EXPECT_TRUE(test::HoldsOnlyAfter(
        *m_clock, [&] { return audible->Played(); }, 100));
    const std::vector<std::uint8_t> played = Playbacks()[0].played;
    EXPECT_EQ(std::vector<std::uint8_t>(played.begin() + 1600, played.end()), tone);
}

// What a refused write carried never plays, so it does not count: the buffers after it are reported when they
// have played, not later.
TEST_F(SpeakerFaults, ARefusedWriteDoesNotDelayTheCallbacksAfterIt) {
    plat::NullAudio::Instance().FailWrites(1);
    const auto lost = Push(test::Tone(kNarrow, 100), kNarrow);
    EXPECT_TRUE(test::Eventually([&] { return lost->Played(); }));
    const auto played = Push(test::Tone(kNarrow, 100), kNarrow);
    EXPECT_TRUE(test::HoldsOnlyAfter(
        *m_clock, [&] { return played->Played(); }, 100));
}

// While a buffer in another format waits for the device to drain, the playback job waits for the headers coming
// back instead of passing again and again: once the passes the pushes asked for are over, it asks the device's
// position no more.
TEST_F(SpeakerFaults, ABufferWaitingForTheDeviceToDrainLeavesThePlaybackJobIdle) {
    Push(test::Tone(kNarrow, 100), kNarrow);
    Push(test::Tone(kWide, 100), kWide);
    Play(50);
    EXPECT_TRUE(test::Eventually([&] {
        const unsigned queries = Playbacks()[0].positionQueries;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return Playbacks()[0].positionQueries == queries;
    }));
}

}  // namespace
