#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "messaging/CMessageTunnelManager.h"
#include "tests/messaging/PlaybackRoad.h"
#include "tests/messaging/TwoClientFixture.h"

namespace {

using MESSAGING::CMessageIn;

constexpr std::size_t kPackets = 20;
constexpr const char* kTunnelId = "5150";

// Bob's client node wired to his message manager. His controller, played here as it will work, gives the message
// that alice's "message_setup" announces its decoder and its id, and keeps it as her tunnel; it accepts her messages
// into the manager. The decoder's road is made with alice's client, which outlives bob's journal of the messages.
class TwoClientTunnelTest : public test::TwoClientFixture {
protected:
    TwoClientTunnelTest() : TwoClientFixture(true) {
        m_voice = test::EncodeVoice(m_client, kPackets, &m_cipher);
        m_bobClient.On("OnMessagePresetup", [this](const std::shared_ptr<CMessageIn>& message, std::string*) {
            m_road.Attach(*message);
            message->SetMessageId(kTunnelId);
            return m_bobManager->GetTunnels()->SetupInTunnel(message);
        });
    }

    CMessageTunnelManager& BobsTunnels() { return *m_bobManager->GetTunnels(); }
    // Alice's message of `id` to bob, every packet sent to `destination` one packet duration apart.
    std::shared_ptr<MESSAGING::CMessageOut> Speak(const std::string& id, const CNetworkLocation& destination) {
        auto message = NewOut();
        message->SetMessageId(id);
        message->SetLocation(destination);
        for (const AudioBufferDesc& packet : m_voice.packets) {
            AdvanceBy(m_voice.packetMs);
            message->ProcessBuffer(packet);
        }
        EXPECT_EQ(message->GetSentCount(), m_voice.packets.size());
        return message;
    }

    test::VoicePackets m_voice;
    test::PlaybackRoad m_road{m_client, m_bobList, m_alice, *m_clock, m_bobFake};
};

// The tunnel's template becomes the live message that its media opens; once the burst pauses, it is handed over
// and a fresh clone waits for the next one.
TEST_F(TwoClientTunnelTest, MediaUnderASetUpTunnelsIdOpensItsTemplate) {
    SignIn();
    SendToBob(VoiceCommand("message_setup", m_voice), "setup");
    std::shared_ptr<MESSAGING::CMessageInTunnel> tunnel;
    ASSERT_TRUE(WaitForLink([&] { return (tunnel = BobsTunnels().FindInTunnel(m_alice, "")) != nullptr; }));
    const auto waiting = tunnel->GetTemplate();
    EXPECT_TRUE(waiting->IsViaTunnel());
    const std::string id = kTunnelId;
    EXPECT_EQ(BobsMessage(id), nullptr) << "announced, not yet live";

    const auto message = Speak(id, Destination(true));
    ASSERT_TRUE(WaitForPackets(*waiting, kPackets));
    EXPECT_EQ(BobsMessage(id), waiting) << "registered as a live message";
    EXPECT_TRUE(waiting->IsLive());
    EXPECT_EQ(tunnel->GetTemplate(), waiting) << "until the burst pauses";

    SendToBob(R"({"command":"message_pause","uid":"next","size":20})", "pause");
    ASSERT_TRUE(WaitForLink([&] { return tunnel->GetTemplate() != waiting; }));
    const auto fresh = tunnel->GetTemplate();
    EXPECT_TRUE(fresh->IsViaTunnel());
    EXPECT_EQ(fresh->Uid(), "next");
    EXPECT_EQ(fresh->GetStoredPacketCount(), 0u);
    EXPECT_EQ(BobsMessage(id), waiting) << "the handed-over message stays registered";
    ASSERT_TRUE(WaitForLink([&] { return m_bobClient.Calls("OnMessageInTunnelStart") == 1; }));
}

// Bob's answer to the setup names the message's id (a number), and the service learns from it where alice's frames
// of that id go: her packets over UDP reach the tunnel's template, while a frame of an id nobody named goes nowhere.
TEST_F(TwoClientTunnelTest, TheServiceRelaysTheFramesOfTheIdThatBobsSetupAnswerNamed) {
    SignIn();
    std::string viaService = "UDP ";
    viaService += m_service.UdpLocation().text;
    SendToBob(VoiceCommand("message_setup", m_voice), "setup", viaService);
    std::shared_ptr<MESSAGING::CMessageInTunnel> tunnel;
    ASSERT_TRUE(WaitForLink([&] { return (tunnel = BobsTunnels().FindInTunnel(m_alice, "")) != nullptr; }));
    ASSERT_TRUE(m_service.WaitUntil([&] {
        const auto received = m_service.Received();
        return std::any_of(received.begin(), received.end(), [](const test::ServiceMessage& message) {
            return message.cid == "setup" && message.userName == "bob";
        });
    }));
    const auto waiting = tunnel->GetTemplate();

    const auto stray = NewOut();
    stray->SetMessageId("6160");
    stray->SetLocation(Destination(false));
    stray->ProcessBuffer(m_voice.packets[0]);
    const auto message = Speak(kTunnelId, Destination(false));
    ASSERT_TRUE(WaitForPackets(*waiting, kPackets));
    EXPECT_EQ(BobsMessage(kTunnelId), waiting);
    // The service takes alice's datagrams in the order she sent them: the stray frame went before.
    EXPECT_EQ(m_service.RelayedMedia("alice", "bob").Seen(), kPackets);
}

}  // namespace
