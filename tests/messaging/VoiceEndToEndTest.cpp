#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

#include "tests/messaging/PlaybackRoad.h"
#include "tests/messaging/SignedInVoiceFixture.h"

namespace {

using MESSAGING::CMessageIn;

constexpr std::size_t kVoiceEndToEndPackets = 25;

// Bob's controller gives each accepted message its road to the null speaker, made with alice's client, which
// outlives bob's journal of the messages.
class VoiceEndToEndTest : public test::SignedInVoiceFixture {
protected:
    VoiceEndToEndTest() : SignedInVoiceFixture(kVoiceEndToEndPackets) {
        m_onAccepted = [this](CMessageIn& message) { m_road.Attach(message); };
    }

    test::PlaybackRoad m_road{m_client, m_bobList, m_alice, *m_clock, m_bobFake};
};

// The announcement is accepted once, as a message of a known id; every packet reaches bob's message and plays on his
// speaker; bob's answer to the end marks alice's sent item delivered, and his message ends once.
TEST_F(VoiceEndToEndTest, OneMessageIsAnnouncedPlayedAtBobAndMarkedDelivered) {
    SignInAll();
    ASSERT_TRUE(RunToEnd(Connect()));
    ASSERT_EQ(m_client.Calls("OnMessageOutConnected"), 1u);
    const auto connected = m_client.LastArgs<std::shared_ptr<BUDDY_::CItem>, std::shared_ptr<CAudioFilter>,
                                             std::shared_ptr<CAudioEncipher>, std::string, std::string,
                                             const CNetworkLocation*, int, int, std::string>("OnMessageOutConnected");
    EXPECT_EQ(std::get<0>(connected), m_bob);
    EXPECT_EQ(std::get<3>(connected), kMessageId);
    EXPECT_EQ(std::get<6>(connected), 1) << "a message of a known id";
    EXPECT_EQ(m_client.Calls("OnMessageOutConnectRefused"), 0u);
    const auto received = BobsMessage(kMessageId);
    ASSERT_TRUE(received);

    EXPECT_EQ(received->GetPacketDuration(), m_voice.packetMs);
    EXPECT_EQ(received->GetHeader().length, m_voice.header.length);
    const auto message = Speak();
    ASSERT_TRUE(WaitForPackets(*received, kVoiceEndToEndPackets));
    // Bob's controller starts it as the playing one of his manager.
    m_bobManager->AddPlaying(received);
    m_road.Start(received);
    m_road.PullUntilEnded(*received, kVoiceEndToEndPackets * m_voice.packetMs + 3000);
    EXPECT_EQ(m_road.Ended(), 0) << "the end waits for alice's end";

    ASSERT_TRUE(RunToEnd(Disconnect(message)));
    EXPECT_EQ(m_aliceFake.Count("setDeliveryStatus out 8"), 1u);
    EXPECT_EQ(m_client.Calls("OnMessageOutUndelivered"), 0u);
    // Bob's node tells his controller the end came whole; the controller finishes the message.
    ASSERT_TRUE(WaitForLink([&] { return m_bobClient.Calls("OnMessageInTunnelStart") == 1; }));
    const auto [ended, uid, lossy] =
        m_bobClient.LastArgs<std::shared_ptr<CMessageIn>, std::string, bool>("OnMessageInTunnelStart");
    EXPECT_EQ(ended, received);
    EXPECT_FALSE(lossy);
    received->Finish();
    m_road.PullUntilEnded(*received, 3000);
    m_road.ExpectEndedOnceAndPlayedOut(*received, kVoiceEndToEndPackets * m_voice.packetMs);
    ExpectCarolHeardNothing();
}

}  // namespace
