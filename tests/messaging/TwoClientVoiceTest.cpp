#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <memory>
#include <set>
#include <vector>

#include "tests/audio/RecordingFilter.h"
#include "tests/messaging/PlaybackRoad.h"
#include "tests/messaging/TwoClientFixture.h"

namespace {

using MESSAGING::CMessageIn;
using MESSAGING::CMessageOut;

constexpr std::size_t kPackets = 50;
constexpr std::size_t kLocationAfter = 10;

// Alice speaks 50 enciphered Opus packets to bob, over UDP through the service's relay or over her pipe; bob's
// message feeds a decoder that keeps what it is given.
class TwoClientVoiceTest : public test::TwoClientFixture, public ::testing::WithParamInterface<bool> {
protected:
    TwoClientVoiceTest() {
        m_voice = test::EncodeVoice(m_client, kPackets, &m_cipher);
        m_onAccepted = [this](CMessageIn& message) { message.SetChainHead(m_decoder); };
    }

    // Alice's message, whose location is known from the start, fed one packet duration apart.
    void Speak(CMessageOut& message) {
        message.SetLocation(Destination(GetParam()));
        for (std::size_t at = 0; at < kPackets; ++at) {
            if (at != 0) {
                AdvanceBy(m_voice.packetMs);
            }
            message.ProcessBuffer(m_voice.packets[at]);
        }
        EXPECT_EQ(message.GetSentCount(), kPackets);
    }

    // Once bob's message plays, it feeds its decoder every stored position in index order: each packet as alice's
    // encoder made it, nothing in place of those in `gaps`.
    void ExpectFedInIndexOrder(const std::shared_ptr<CMessageIn>& message, const std::set<std::size_t>& gaps = {}) {
        m_bobFake.SetPlaying(message.get(), true);
        message->Pull();
        ASSERT_EQ(m_decoder->received.size(), kPackets);
        for (std::size_t at = 0; at < kPackets; ++at) {
            SCOPED_TRACE(at);
            EXPECT_EQ(m_decoder->received[at].index, at);
            EXPECT_EQ(m_decoder->received[at].bytes,
                      gaps.contains(at) ? std::vector<std::uint8_t>() : m_voice.plain[at]);
        }
    }

    test::VoicePackets m_voice;
    std::shared_ptr<test::RecordingFilter> m_decoder = std::make_shared<test::RecordingFilter>();
};

// The location arrives after packet 10: the first ten wait, each logging why; then every packet reaches bob's
// message, the waiting ones through the drain at one per packet duration, and bob deciphers each to what alice's
// encoder made, in index order.
TEST_P(TwoClientVoiceTest, EveryPacketReachesBobDecipheredInIndexOrder) {
    SignIn();
    const auto received = Announce(m_voice);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->GetPacketDuration(), m_voice.packetMs);

    const auto message = NewOut();
    test::SpeakWithLateLocation(*message, m_client, m_voice, kLocationAfter, Destination(GetParam()),
                                [this](std::uint64_t ms) { AdvanceBy(ms); });
    ASSERT_TRUE(WaitForPackets(*received, kPackets));

    ExpectFedInIndexOrder(received);
    EXPECT_EQ(BobLogged(L"failed to store"), 0u);
}

// The service loses packets 3 and 7 on their way to bob and delivers packet 5 twice: bob holds 50 positions with
// two gaps, refuses the repeat once, and counts the loss at the end.
TEST_P(TwoClientVoiceTest, BobHoldsTheGapsTheServiceLeftAndRefusesTheRepeat) {
    SignIn();
    test::FaultPlan plan;
    plan.lose = {3, 7};
    plan.repeat = {5};
    m_service.RelayedMedia("alice", "bob").SetPlan(plan);
    const auto received = Announce(m_voice);
    ASSERT_TRUE(received);

    Speak(*NewOut());
    ASSERT_TRUE(WaitForPackets(*received, kPackets - 2));
    ASSERT_TRUE(WaitForLink([&] { return BobLogged(L"failed to store") != 0; }));
    EXPECT_EQ(m_service.RelayedMedia("alice", "bob").Lost(), 2u);
    EXPECT_EQ(received->GetStoredCount(), kPackets);
    EXPECT_EQ(received->GetGapPercent(), 4);
    const std::wstring repeat = L"Message [77]: failed to store audio packet5 : Buffer.data [1], size " +
                                std::to_wstring(m_voice.plain[5].size());
    EXPECT_EQ(BobLogged(repeat), 1u);
    EXPECT_EQ(BobLogged(L"failed to store"), 1u);

    received->Finish();
    EXPECT_EQ(BobLogged(L"Incoming message [77] network statistics: packets [total 50 / lost 2]"), 1u);
    ExpectFedInIndexOrder(received, {3, 7});
}

// The service swaps every two packets on their way to bob, and only on that way: his message still feeds its
// decoder every packet in index order.
TEST_P(TwoClientVoiceTest, BobFeedsReorderedPacketsInIndexOrder) {
    SignIn();
    test::FaultPlan plan;
    plan.reorder = true;
    m_service.RelayedMedia("alice", "bob").SetPlan(plan);
    const auto received = Announce(m_voice);
    ASSERT_TRUE(received);

    Speak(*NewOut());
    ASSERT_TRUE(WaitForPackets(*received, kPackets));
    EXPECT_EQ(received->GetFirstIndex(), 1u) << "packet 1 came first";
    EXPECT_EQ(m_service.RelayedMedia("bob", "alice").Seen(), 0u);
    ExpectFedInIndexOrder(received);
}

INSTANTIATE_TEST_SUITE_P(UdpAndPipe, TwoClientVoiceTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OverThePipe" : "OverUdp"; });

// Bob's message on its road to the speaker: the Opus decoder with its jitter buffer, an amplifier and a speaker on
// the null device. The test plays bob's message manager.
class TwoClientAudioRoad : public TwoClientVoiceTest {
protected:
    TwoClientAudioRoad() {
        m_onAccepted = [this](CMessageIn& message) { m_road.Attach(message); };
    }

    test::PlaybackRoad m_road{m_bobClient, m_bobList, m_alice, *m_clock, m_bobFake};
};

// The message tells bob's manager it may start once the decoder's prefill is in; it plays its length of sound and
// ends once, only after it is finished.
TEST_P(TwoClientAudioRoad, BobHearsTheMessageAndItsEndOnceAfterFinish) {
    SignIn();
    const auto received = Announce(m_voice);
    ASSERT_TRUE(received);
    Speak(*NewOut());
    ASSERT_TRUE(WaitForPackets(*received, kPackets));
    ASSERT_EQ(m_bobFake.Started().size(), 1u);
    EXPECT_EQ(m_bobFake.Started()[0], received);

    // The whole message plays, and still its end waits for Finish.
    m_road.Start(received);
    m_road.PullUntilEnded(*received, kPackets * m_voice.packetMs + 3000);
    EXPECT_EQ(m_road.Ended(), 0);
    received->Finish();
    m_road.PullUntilEnded(*received, 3000);
    EXPECT_EQ(m_road.Ended(), 1);
    m_road.ExpectEndedOnceAndPlayedOut(*received, kPackets * m_voice.packetMs);
}

INSTANTIATE_TEST_SUITE_P(UdpAndPipe, TwoClientAudioRoad, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OverThePipe" : "OverUdp"; });

using TwoClientMediaSource = TwoClientVoiceTest;

// Bob takes media from the service's address and from a location of alice that he knows, and drops what comes
// from any other address.
TEST_F(TwoClientMediaSource, BobTakesRelayedMediaOnlyFromAnAddressHeKnows) {
    SignIn();
    const auto received = Announce(m_voice);
    ASSERT_TRUE(received);
    const auto message = NewOut();
    message->SetLocation(Destination(false));
    message->ProcessBuffer(m_voice.packets[0]);
    ASSERT_TRUE(WaitForPackets(*received, 1));

    sockaddr_in stranger{};
    stranger.sin_family = AF_INET;
    stranger.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 2);
    m_service.RelayMediaFrom(stranger);
    message->ProcessBuffer(m_voice.packets[1]);
    ASSERT_TRUE(WaitForLink([&] { return m_service.RelayedMedia("alice", "bob").Handled() == 2; }));

    sockaddr_in known = stranger;
    known.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 3);
    m_alice->AddLocation(test::UdpLocationOf(m_service.RelayMediaFrom(known)));
    message->ProcessBuffer(m_voice.packets[2]);
    // A datagram on loopback is in bob's socket once its send returned, and his link takes them in order: the
    // stranger's went before.
    ASSERT_TRUE(WaitForLink([&] { return received->GetStoredCount() == 3; }));
    EXPECT_EQ(received->GetStoredPacketCount(), 2u);
    EXPECT_EQ(received->GetGapPercent(), 34);
}

}  // namespace
