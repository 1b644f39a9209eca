/*
 * Plays whole messages of an encoded Opus tone through the controller and judges them by what the
 * null speaker recorded. The stream is encoded once per test; a test hands its header, packet
 * duration and packets to a live or a stored message, lets the controller play it, and runs
 * virtual time until the message no longer plays. The null speaker is one shared instance that
 * keeps what it played, so it is cleared before each run whose level is measured. Counting
 * callbacks tell a replay that ran to its end from one that was stopped.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/controller/ReplayProgress.h"
#include "audio/ISoundBufferPlayCallbackDefaultImpl.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "messaging/CMessageIn.h"
#include "messaging/CMessageManager.h"
#include "platform/audio/NullAudio.h"
#include "tests/app/IncomingVoiceFixture.h"
#include "tests/audio/CodecTestSupport.h"
#include "tests/support/VirtualTime.h"

namespace test {
namespace {

constexpr std::size_t kPackets = 25;

// An incoming message of a real Opus stream played through the controller's chain onto the null speaker.
class ControllerPlaybackTest : public IncomingVoiceFixture {
protected:
    ControllerPlaybackTest() : m_stream(OpusTone(kPackets, kToneAmplitude)) {}

    // The level in dB of full scale of what the speaker played of a message from a sender of stored `gainDb`.
    double PlayedLevel(int gainDb) {
        plat::NullAudio::Instance().Clear();
        // Name and id both come from the gain: 6 gives "speaker6" and "106", 0 gives "speaker0"
        // and "100". Two calls in one test therefore use separate contacts and messages as long as
        // their gains differ.
        const std::wstring name = L"speaker" + std::to_wstring(gainDb);
        const auto sender = Contact(name);
        m_controller->GetBuddyList()->SetAmplification(name, gainDb);
        const auto message = Message(sender, std::to_string(100 + gainDb), "opus", 0);
        message->SetHeader(m_stream.header);
        message->SetPacketDuration(m_stream.packetMs);
        EXPECT_TRUE(Accept(message));
        Deliver(*message, m_stream, 0, m_stream.packets.size());
        m_controller->GetMessageManager()->EndMessageIn(message);
        // A fatal assertion cannot stand in a function that returns a value, so a timeout is only
        // recorded here and the level of whatever was played is still returned.
        EXPECT_TRUE(RunUntil(
            *m_clock, [&] { return !IsPlaying(message); }, 20000));
        return LevelOfPlayed();
    }

    // A replay of the stream from `sender`, made as the history makes one (never live), with every packet held and
    // a counting end notification.
    std::shared_ptr<MESSAGING::CMessageIn> Stored(const std::wstring& sender, const std::string& id,
                                                  const std::shared_ptr<CountingCallback>& ended) {
        const auto manager = m_controller->GetMessageManager();
        // Built directly on the manager's services instead of through Accept, so the manager
        // learns of the message only when it is played.
        auto message = std::make_shared<MESSAGING::CMessageIn>(m_controller.get(), manager->MessageServices());
        message->SetRecipient(Contact(sender));
        message->SetMessageId(id);
        message->SetCodecName("opus");
        message->SetHeader(m_stream.header);
        message->SetPacketDuration(m_stream.packetMs);
        Deliver(*message, m_stream, 0, m_stream.packets.size());
        message->SetEndNotify(ended);
        return message;
    }

    EncodedStream m_stream;
};

TEST_F(ControllerPlaybackTest, TheSendersStoredGainShowsInWhatTheSpeakerPlays) {
    const double plain = PlayedLevel(0);
    const double raised = PlayedLevel(6);
    EXPECT_NEAR(plain, kToneLevel, 3.0) << "the tone as it was sent";
    // Taking the difference of two runs cancels what the codec and the playback chain do to both.
    // Only the stored 6 dB should remain, and anything from 5 to 7 passes.
    EXPECT_NEAR(raised - plain, 6.0, 1.0);
}

TEST_F(ControllerPlaybackTest,
       AReplayPlaysToItsEndOnTheSpeakerWithTheProgressNotifierInItsBufferSlotAndAgainWhenRewound) {
    const auto ended = std::make_shared<CountingCallback>();
    const auto message = Stored(L"alice", "30", ended);
    plat::NullAudio::Instance().Clear();
    ASSERT_TRUE(m_controller->PlayStoredMessage(message));
    ASSERT_TRUE(IsPlaying(message));
    EXPECT_TRUE(RunUntil(
        *m_clock, [&] { return !IsPlaying(message); }, 20000));
    EXPECT_EQ(ended->played, 1);
    EXPECT_NEAR(LevelOfPlayed(), kToneLevel, 3.0) << "the tone as it was stored";

    // Rewound, it plays again from its start, as the gain dialog's Test replays it, with an end notification of its
    // own.
    plat::NullAudio::Instance().Clear();
    // A new counter starts at zero, so the 1 expected below belongs to the second run alone.
    const auto endedAgain = std::make_shared<CountingCallback>();
    message->SetEndNotify(endedAgain);
    message->Rewind();
    ASSERT_TRUE(m_controller->PlayStoredMessage(message));
    EXPECT_TRUE(IsPlaying(message)) << "played again";
    EXPECT_TRUE(RunUntil(
        *m_clock, [&] { return !IsPlaying(message); }, 20000));
    EXPECT_EQ(endedAgain->played, 1);
    EXPECT_NEAR(LevelOfPlayed(), kToneLevel, 3.0) << "the whole tone again";
}

TEST_F(ControllerPlaybackTest, AStoppedReplayLeavesTheManagerWithoutEndingAndPlaysAgainToItsEndWhenRewound) {
    // Without a message the call answers false, unlike the repeated stop below, which answers
    // true.
    EXPECT_FALSE(m_controller->StopHistoryMessage(nullptr));
    const auto ended = std::make_shared<CountingCallback>();
    const auto message = Stored(L"alice", "31", ended);
    const auto manager = m_controller->GetMessageManager();
    ASSERT_TRUE(m_controller->PlayStoredMessage(message));
    // Long enough for playback to be under way and short enough that the message has not finished,
    // which the next assertion confirms.
    RunFor(*m_clock, 100);
    ASSERT_TRUE(IsPlaying(message));
    ASSERT_EQ(manager->FindMessage(nullptr, "31"), message);

    EXPECT_TRUE(m_controller->StopHistoryMessage(message));
    EXPECT_FALSE(IsPlaying(message));
    EXPECT_FALSE(manager->FindMessage(nullptr, "31"));
    // Two more seconds pass so that an end notification arriving late would still be counted.
    RunFor(*m_clock, 2000);
    EXPECT_EQ(ended->played, 0) << "a stopped replay has not ended";
    EXPECT_TRUE(m_controller->StopHistoryMessage(message)) << "stopping it again changes nothing";

    message->Rewind();
    ASSERT_TRUE(m_controller->PlayStoredMessage(message));
    EXPECT_TRUE(IsPlaying(message));
    EXPECT_EQ(manager->FindMessage(nullptr, "31"), message);
    EXPECT_TRUE(RunUntil(
        *m_clock, [&] { return !IsPlaying(message); }, 20000));
    // This is the counter from before the stop: a total of 1 shows that the stop added nothing and
    // the full run added one.
    EXPECT_EQ(ended->played, 1) << "played again to its end";
}

TEST_F(ControllerPlaybackTest, ANewReplayCutsTheEarlierOnesProgressForwarderOff) {
    const auto first = Stored(L"alice", "32", std::make_shared<CountingCallback>());
    const auto second = Stored(L"bob", "33", std::make_shared<CountingCallback>());
    // Declared outside the block so that both forwarders outlive the `progress` that made them.
    std::shared_ptr<ISoundBufferPlayCallbackDefaultImpl> earlier;
    std::shared_ptr<ISoundBufferPlayCallbackDefaultImpl> later;
    {
        controller::ReplayProgress progress;
        earlier = progress.Attach(*first);
        EXPECT_TRUE(earlier->IsEnabled());
        later = progress.Attach(*second);
        EXPECT_FALSE(earlier->IsEnabled());
        EXPECT_TRUE(later->IsEnabled());
    }
    // Buffers may still hold a forwarder after the controller let go of its notifier.
    later->OnPlayed();
    // Nothing is asserted after these calls. The test is that both the enabled and the disabled
    // forwarder can still be called once `progress` is destroyed.
    earlier->OnPlayed();
}

}  // namespace
}  // namespace test
