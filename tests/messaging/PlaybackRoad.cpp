/*
 * Plays a received message through decoder, amplifier and speaker on virtual time and measures
 * what came out. A test attaches the message, starts it and pulls it until the callback set by
 * Attach has counted its end. The closing check pulls on, adds up the bytes the null device
 * recorded and stops the speaker, so it comes last.
 */
#include "tests/messaging/PlaybackRoad.h"

#include <gtest/gtest.h>

#include "contacts/CItem.h"
#include "platform/audio/NullAudio.h"
#include "tests/support/VirtualTime.h"

namespace test {

PlaybackRoad::PlaybackRoad(RecordingClient& client, const std::shared_ptr<BUDDY_::CBuddyList>& list,
                           const std::shared_ptr<BUDDY_::CItem>& sender, plat::VirtualClock& clock,
                           FakeMessageServices& fake)
    : m_clock(clock),
      m_fake(fake),
      m_systems({"null"}),
      m_settings(client),
      m_decoder(
          std::make_shared<CAudioFilterOpusDeflateWin32>(&client, true, MakeJitterManager(client, m_settings, 240),
                                                         CAudioFilterDeflateBase::SenderKey{sender->GetName(), L""})),
      m_amplifier(std::make_shared<CAmplifier>(list, AmplifiedVoice{sender, L"", false}, 0)),
      m_speaker(std::make_shared<CAudioFilterSpkWin32>(&client, 10)) {
    // The null device is one shared instance and PlayedMs sums the playbacks it holds, so sound
    // left from an earlier test would be counted too.
    plat::NullAudio::Instance().Clear();
    m_decoder->SetDestination(m_amplifier);
    m_amplifier->SetDestination(m_speaker);
}

void PlaybackRoad::Attach(MESSAGING::CMessageIn& message) {
    m_decoder->SetHeader(message.GetHeader());
    message.SetChainHead(m_decoder);
    message.SetEndNotify(m_ended);
}

void PlaybackRoad::Start(const std::shared_ptr<MESSAGING::CMessageIn>& message) {
    m_fake.SetPlaying(message.get(), true);
    message->SetPlaying(true);
}

void PlaybackRoad::Tick(MESSAGING::CMessageIn& message) {
    ASSERT_TRUE(AdvanceWhenIdle(m_clock, kPullMs));
    message.Pull();
}

void PlaybackRoad::PullUntilEnded(MESSAGING::CMessageIn& message, std::uint64_t limitMs) {
    // Reaching the limit is no failure here; the caller has to look at Ended(). A limit of 95
    // allows ten pulls, at 0 to 90.
    for (std::uint64_t ms = 0; ms < limitMs && m_ended->played == 0; ms += kPullMs) {
        Tick(message);
    }
}

void PlaybackRoad::ExpectEndedOnceAndPlayedOut(MESSAGING::CMessageIn& message, std::uint64_t messageMs) {
    // These pulls cover another 200 ms, in which a second end would show.
    for (int more = 0; more < 20; ++more) {
        Tick(message);
    }
    EXPECT_EQ(m_ended->played, 1);
    const std::uint64_t played = PlayedMs();
    EXPECT_GE(played, messageMs);
    EXPECT_LE(played, messageMs + 1000);
    m_speaker->Stop();
}

std::uint64_t PlaybackRoad::PlayedMs() {
    EXPECT_TRUE(RunUntil(
        m_clock, [&] { return m_speaker->GetBuffered() == 0; }, 10000));
    std::uint64_t bytes = 0;
    std::uint64_t rate = 0;
    for (const plat::NullPlayback& playback : plat::NullAudio::Instance().Playbacks()) {
        bytes += playback.played.size();
        rate = playback.format.nSamplesPerSec;
    }
    // Two bytes make one 16-bit mono sample: 32000 bytes at 16000 Hz are 16000 samples, or 1000
    // ms. The rate is the last playback's, so the sum holds while the playbacks share one.
    return rate == 0 ? 0 : bytes / 2 * 1000 / rate;
}

}  // namespace test
