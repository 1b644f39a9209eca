/*
 * Drives the auxiliary sound player on a null device and a virtual clock, comparing the bytes
 * played and the number of callback calls with what was asked. Playback is asynchronous: a test
 * starts a sound, advances the clock until a condition holds and often runs on a little to catch
 * late or repeated effects. The player keeps one pending callback, which is told when playback
 * ends, when another notified sound replaces it or when the player is stopped. Two tests also call
 * the player from two threads at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "audio/CAuxPlayer.h"
#include "foundation/CUserSettingsWin32.h"
#include "platform/audio/NullAudio.h"
#include "platform/audio/WaveFormatRecord.h"
#include "platform/kernel/VirtualClock.h"
#include "tests/audio/MicrophoneFixture.h"
#include "tests/audio/SoundFiles.h"
#include "tests/audio/SpeakerFixture.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/ScopedAudioSystems.h"
#include "tests/support/TempFolder.h"
#include "tests/support/VirtualTime.h"

namespace {

using test::PlayedRecorder;

// At 16 bits mono this makes 16000 bytes per second, or 16 per millisecond, which is the factor 16
// in the expected sizes below.
constexpr std::uint32_t kRate = 8000;

// The auxiliary player on the null playback device and the virtual clock, with 8000 Hz 16-bit mono sound files.
class AuxPlayer : public ::testing::Test {
protected:
    // The comma expression gives the client its settings before the player is built on that
    // client. Members are initialised in order of declaration, so `m_client` and `m_settings` must
    // stay declared above `m_player`.
    AuxPlayer()
        : m_systems({"null"}),
          m_settings(std::make_shared<CUserSettingsWin32>(nullptr, L"", L"")),
          m_player((m_client.SetResult("GetSettings", m_settings), std::make_shared<CAuxPlayer>(&m_client))) {}
    // Drops the fixture's player before any member is destroyed, while the client, the clock and
    // the null audio system still exist.
    ~AuxPlayer() override { m_player.reset(); }

    // A file of `ms` of counting samples; its samples in `samples` when asked.
    std::wstring File(const char* name, std::uint32_t ms, std::vector<std::uint8_t>* samples = nullptr) {
        // Multiplying before dividing keeps short files exact: 100 ms gives 8000 * 100 / 1000 =
        // 800 samples, or 1600 bytes.
        const std::vector<std::uint8_t> data = test::CountingSamples(std::size_t{kRate} * ms / 1000);
        test::WriteFile(m_root / name, test::PcmWave(plat::MakePcmFormat(16, 1, kRate), data));
        if (samples != nullptr) {
            *samples = data;
        }
        return (m_root / name).wstring();
    }
    // A path that is never written. Playing it with a callback fails but leaves the callback
    // pending, which lets tests study callbacks without any playback.
    std::wstring Missing() const { return (m_root / "missing.wav").wstring(); }

    bool RunUntil(const std::function<bool()>& done) { return test::RunUntil(*m_clock, done, 60000); }
    std::vector<plat::NullPlayback> Playbacks() const { return plat::NullAudio::Instance().Playbacks(); }
    // Joins the playbacks in order, so a test compares one run of bytes even if the device was
    // opened more than once.
    std::vector<std::uint8_t> Played() const {
        std::vector<std::uint8_t> played;
        for (const auto& playback : Playbacks()) {
            played.insert(played.end(), playback.played.begin(), playback.played.end());
        }
        return played;
    }

    test::IsolatedRoot m_root;
    test::ScopedAudioSystems m_systems;
    plat::ScopedVirtualClock m_clock;
    test::RecordingClient m_client;
    std::shared_ptr<CUserSettingsWin32> m_settings;
    std::shared_ptr<CAuxPlayer> m_player;
};

TEST_F(AuxPlayer, ASoundShorterThanTheSecondsPlaysWholeAndALongerOneItsFirstFiveSecondBlock) {
    // With 5 seconds asked for, the 2 s file is expected whole, 2000 * 16 = 32000 bytes, and the
    // 12 s file is cut at 5000 * 16 = 80000.
    const struct {
        const char* name;
        std::uint32_t ms;
        std::size_t playedBytes;
    } cases[] = {
        {"2 s", 2000, 2000 * 16},
        {"12 s", 12000, 5000 * 16},
    };
    for (const auto& c : cases) {
        // Forgets the previous case's playbacks, since `Played` joins all that the device has
        // recorded.
        plat::NullAudio::Instance().Clear();
        std::vector<std::uint8_t> samples;
        const auto done = std::make_shared<PlayedRecorder>();
        ASSERT_TRUE(m_player->PlayFileNotify(File("sound.wav", c.ms, &samples), 5, done)) << c.name;
        ASSERT_TRUE(RunUntil([&] { return done->Played(); })) << c.name;
        // Waits for the bytes separately, so the test does not depend on the callback coming after
        // the last of them.
        EXPECT_TRUE(RunUntil([&] { return Played().size() >= c.playedBytes; })) << c.name;
        // Another second gives surplus samples of the long file, or a second callback, the time to
        // show up.
        ASSERT_TRUE(test::RunFor(*m_clock, 1000));
        EXPECT_EQ(Played(), std::vector<std::uint8_t>(samples.begin(), samples.begin() + c.playedBytes)) << c.name;
        EXPECT_EQ(Playbacks().front().format.nSamplesPerSec, kRate) << c.name;
        EXPECT_EQ(done->Calls(), 1) << c.name;
        m_player->Stop();
    }
}

TEST_F(AuxPlayer, ANotifiedSoundWhileAnotherIsPendingReportsTheEarlierOneAtOnce) {
    const auto first = std::make_shared<PlayedRecorder>();
    const auto second = std::make_shared<PlayedRecorder>();
    ASSERT_TRUE(m_player->PlayFileNotify(File("first.wav", 1000), 5, first));
    EXPECT_EQ(first->Calls(), 0);
    ASSERT_TRUE(m_player->PlayFileNotify(File("second.wav", 1000), 5, second));
    // The clock has not been advanced since the second call, so the earlier callback was told by
    // that call and not by the end of its sound.
    EXPECT_EQ(first->Calls(), 1);
    EXPECT_EQ(second->Calls(), 0);
    EXPECT_TRUE(RunUntil([&] { return second->Played(); }));
    // Longer than either file, so a repeated report of the replaced sound would be caught.
    ASSERT_TRUE(test::RunFor(*m_clock, 3000));
    EXPECT_EQ(first->Calls(), 1);
    EXPECT_EQ(second->Calls(), 1);
}

TEST_F(AuxPlayer, StopWithNothingPlayingStillReportsThePendingCallback) {
    const auto pending = std::make_shared<PlayedRecorder>();
    // The failed start neither calls the callback nor drops it; it waits for the Stop below, which
    // tells it and forgets it.
    EXPECT_FALSE(m_player->PlayFileNotify(Missing(), 5, pending));
    EXPECT_EQ(pending->Calls(), 0);
    m_player->Stop();
    EXPECT_EQ(pending->Calls(), 1);
    m_player->Stop();
    EXPECT_EQ(pending->Calls(), 1);
}

TEST_F(AuxPlayer, AnEmptyBufferOpensTheDeviceAt32000HzMonoWithoutPlayingAnything) {
    m_player->PushEmptyBuffer();
    ASSERT_TRUE(RunUntil([&] { return !Playbacks().empty(); }));
    // Leaves time for samples to turn up by mistake before the copy of the playback is taken.
    ASSERT_TRUE(test::RunFor(*m_clock, 500));
    const plat::NullPlayback playback = Playbacks().front();
    EXPECT_EQ(playback.format.nSamplesPerSec, 32000u);
    EXPECT_EQ(playback.format.nChannels, 1);
    EXPECT_EQ(playback.format.wBitsPerSample, 16);
    EXPECT_TRUE(playback.played.empty());
    EXPECT_EQ(playback.closeTick, 0u);
}

TEST_F(AuxPlayer, WhileSilencedSoundsPlayAsSilenceAndTheirEndIsStillReported) {
    m_player->SetSpeakerOption(true);
    const auto done = std::make_shared<PlayedRecorder>();
    ASSERT_TRUE(m_player->PlayFileNotify(File("sound.wav", 1000), 5, done));
    EXPECT_TRUE(RunUntil([&] { return done->Played(); }));
    // Silence keeps the sound's full length, 1000 * 16 zero bytes, instead of skipping the
    // playback.
    EXPECT_EQ(Played(), std::vector<std::uint8_t>(1000 * 16, 0));
}

TEST_F(AuxPlayer, PlayedDataInThePlayersFormatIsReported) {
    const std::vector<std::uint8_t> samples = test::CountingSamples(3200);
    auto data = std::make_shared<std::uint8_t[]>(samples.size());
    std::copy(samples.begin(), samples.end(), data.get());
    const auto done = std::make_shared<PlayedRecorder>();
    // PlayData takes no callback of its own, so this failing call is here only to leave one
    // pending; the end of the data then reports it.
    EXPECT_FALSE(m_player->PlayFileNotify(Missing(), 5, done));
    m_player->PlayData(data, static_cast<std::uint32_t>(samples.size()));
    EXPECT_TRUE(RunUntil([&] { return done->Played(); }));
    EXPECT_EQ(Played(), samples);
    EXPECT_EQ(Playbacks().front().format.nSamplesPerSec, 32000u);
}

// A notify callback may start the next notified sound from inside its call: the player calls it outside its guard.
TEST_F(AuxPlayer, ANotifyCallbackMayPlayTheNextNotifiedSound) {
    const auto next = std::make_shared<PlayedRecorder>();
    const std::wstring nextFile = Missing();
    const auto first = std::make_shared<PlayedRecorder>([&] { m_player->PlayFileNotify(nextFile, 5, next); });
    m_player->PlayFileNotify(Missing(), 5, first);
    m_player->Stop();
    EXPECT_EQ(first->Calls(), 1);
    // Stop tells only the callback it found pending. The one set from inside that call stays
    // pending until the next Stop; a Stop that went on until none was left would fail here.
    EXPECT_EQ(next->Calls(), 0);
    m_player->Stop();
    EXPECT_EQ(next->Calls(), 1);
}

// The pending callback is set on the controller's thread and taken on the speaker's: each one is told exactly once,
// however the two meet.
TEST_F(AuxPlayer, ANotifySetWhileTheSpeakerReportsIsToldExactlyOnce) {
    constexpr int kRounds = 2000;
    std::vector<std::shared_ptr<PlayedRecorder>> callbacks;
    for (int i = 0; i < kRounds; ++i) {
        callbacks.push_back(std::make_shared<PlayedRecorder>());
    }
    const std::wstring missing = Missing();
    // Calls `OnPlayed` directly in the speaker's place. The file is missing, so no real playback
    // adds reports of its own.
    std::thread speaker([&] {
        for (int i = 0; i < kRounds; ++i) {
            m_player->OnPlayed();
        }
    });
    for (const auto& callback : callbacks) {
        // Each call replaces the callback before it, which is told here unless the other thread
        // has already taken it. Both threads telling it would give 2 calls, and losing it would
        // give 0.
        m_player->PlayFileNotify(missing, 5, callback);
    }
    speaker.join();
    // The last callback may still be pending when both loops have ended, so this must come before
    // the counts are checked.
    m_player->Stop();
    for (int i = 0; i < kRounds; ++i) {
        EXPECT_EQ(callbacks[i]->Calls(), 1) << i;
    }
}

// Notification sounds come from the controller's threads at once (two emergencies, a message and a status change):
// each plays its own file.
TEST_F(AuxPlayer, SoundsPlayedOnTwoThreadsAtOnceEachPlayTheirFile) {
    constexpr int kRounds = 200;
    const std::wstring second = File("second.wav", 100);
    const std::wstring missing = Missing();
    // Written only by the other thread and read after the join, so it needs no atomic.
    int secondPlayed = 0;
    std::thread other([&] {
        for (int i = 0; i < kRounds; ++i) {
            secondPlayed += m_player->PlayFile(second, 5) ? 1 : 0;
        }
    });
    int missingPlayed = 0;
    for (int i = 0; i < kRounds; ++i) {
        // The two threads use one good and one missing file, so a mix-up shows in the results: a
        // missing file that plays or a good one that fails.
        missingPlayed += m_player->PlayFile(missing, 5) ? 1 : 0;
    }
    other.join();
    m_player->Stop();
    EXPECT_EQ(secondPlayed, kRounds);
    EXPECT_EQ(missingPlayed, 0);
}

}  // namespace
