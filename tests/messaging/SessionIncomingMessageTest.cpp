#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/CAudioEncipher.h"
#include "audio/CAudioFilterOpusDeflateWin32.h"
#include "contacts/CCrosslinkMsgDetails.h"
#include "messaging/SessionIncomingMessage.h"
#include "net/CRsa.h"
#include "session/CClientNode.h"
#include "tests/audio/CodecTestSupport.h"
#include "tests/messaging/MessageFixture.h"
#include "tests/messaging/RegisteredVoiceMessages.h"
#include "tests/support/TestKeys.h"

namespace {

using MESSAGING::CMessageIn;

const MediaSource kFromService{true, {}};

SharedBytes Bytes(const std::string& text) {
    return MakeSharedBytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// Received messages made and registered through the client node's voice seam, and fed by the node itself.
class SessionIncomingMessageTest : public test::MessageFixture {
protected:
    SessionIncomingMessageTest() {
        m_list->Reset(true);
        m_list->AddItem(m_sender);
    }

    // A message of alice as the node's signalling makes it, with the id and 20 ms packets, registered.
    std::shared_ptr<IncomingMessage> Registered(const std::string& id, bool tunnel) {
        const auto message = m_voice->CreateMessageIn(m_sender, nullptr);
        message->SetMessageId(id);
        message->SetDuration(20);
        message->GetMessageIn()->SetViaTunnel(tunnel);
        EXPECT_TRUE(m_voice->Register(message->GetMessageIn()));
        return message;
    }
    void Packet(const std::string& id, const std::string& index) {
        m_node.OnTunnelPacket(id, index, Bytes("voice" + index), 5 + index.size(), 20, kFromService);
    }

    std::shared_ptr<test::RegisteredVoiceMessages> m_voice =
        std::make_shared<test::RegisteredVoiceMessages>(&m_client, m_fake.Wire());
    CClientNode m_node{&m_client, [this] {
                           CClientNode::Services services;
                           services.messages = m_voice;
                           return services;
                       }()};
};

// The node checks a tunnel packet's number and then hands the packet over with the number as it came: the packet
// lands at its number less the base the first packet fixed, and a packet before the base is refused.
TEST_F(SessionIncomingMessageTest, TheNodesTunnelPacketsLandAtTheirNumberLessTheBase) {
    const auto message = Registered("7", true);
    Packet("7", "1000");
    Packet("7", "1005");
    Packet("7", "999");
    const auto in = message->GetMessageIn();
    EXPECT_EQ(message->GetBasePacketNumber(), 1000u);
    EXPECT_EQ(in->GetStoredCount(), 6u);
    EXPECT_EQ(in->GetStoredPacketCount(), 2u);
    EXPECT_EQ(Logged(L"tunnel message 7 1st packet: expected 0, received 1000"), 1u);
    EXPECT_EQ(Logged(L"Early bird at tunnel message 7: base 1000, last 1005, received 999"), 1u);
    EXPECT_EQ(message->GetMissingPercent(6), 67);

    // A message of no tunnel takes the numbers as they are.
    const auto plain = Registered("8", false);
    Packet("8", "3");
    EXPECT_EQ(plain->GetMessageIn()->GetStoredCount(), 4u);
    EXPECT_EQ(plain->GetMessageIn()->GetFirstIndex(), 3u);
}

// The near test measures from the highest number seen, so that a burst longer than 500 packets stays one message.
TEST_F(SessionIncomingMessageTest, ALongTunnelBurstStaysNearItsLatestPacket) {
    const auto message = Registered("7", true);
    for (std::uint32_t number = 1000; number <= 1600; number += 50) {
        Packet("7", std::to_string(number));
    }
    EXPECT_EQ(message->GetMessageIn()->GetStoredPacketCount(), 13u);
    EXPECT_TRUE(message->IsNearPacket(2099));
    EXPECT_FALSE(message->IsNearPacket(2100));
    EXPECT_EQ(Logged(L"unexpected packet"), 0u);
}

// What a peer sends cannot take the message beyond its payload: a length past the payload is cut to it, a packet
// without one is not stored, and the missing share says 100 only while nothing is stored.
TEST_F(SessionIncomingMessageTest, APacketIsStoredWithinItsPayload) {
    const auto message = Registered("9", false);
    EXPECT_EQ(message->GetMissingPercent(), 100);
    message->ProcessBuffer(Bytes("abc"), 10, 0, 5, -1);
    message->ProcessBuffer(nullptr, 4, 1, 6, 20);
    message->ProcessBuffer(Bytes(""), 4, 2, 7, 20);
    const auto in = message->GetMessageIn();
    EXPECT_EQ(in->GetStoredPacketCount(), 1u);
    EXPECT_EQ(in->GetTotalDuration(), 20u) << "a duration below 0 stands for the message's packet duration";
    EXPECT_EQ(Logged(L"Message [9]: failed to store audio packet1 : Buffer.data [0], size 0, storage size 0"), 1u);
    EXPECT_EQ(Logged(L"Message [9]: failed to store audio packet2 : Buffer.data [0], size 0, storage size 0"), 1u);
    EXPECT_EQ(message->GetMissingPercent(), 67);

    // One packet far from another still counts as something stored.
    message->ProcessBuffer(Bytes("far"), 3, 60000, 8, 20);
    EXPECT_EQ(message->GetMissingPercent(), 99);
    EXPECT_EQ(message->GetMissingPercent(4), 50);
}

// What the signalling announces lands in the message the controller and the manager take.
TEST_F(SessionIncomingMessageTest, TheSignallingFillsTheMessage) {
    const auto message = m_voice->CreateMessageIn(m_sender, nullptr);
    const auto in = message->GetMessageIn();
    EXPECT_EQ(message->GetContact(), m_sender);
    for (const auto& [text, number] : std::vector<std::pair<std::string, std::uint32_t>>{
             {"4294967295", 4294967295u}, {"12", 12u}, {"12a", 0u}, {"-1", 0u}, {"", 0u}, {"4294967296", 0u}}) {
        message->SetMessageId(text);
        EXPECT_EQ(message->GetMessageId(), number) << text;
    }
    message->SetMessageId("31");
    message->SetEid("e");
    message->SetUid("u");
    message->SetEmergencyId("m");
    message->SetCodecName("opus");
    message->SetDuration(60);
    message->SetAuthor(L"al");
    message->SetAuthorFullName(L"Alice A.");
    const plat::FILETIME sent{123456789};
    message->SetTime(sent);
    const auto bob = Contact(L"bob");
    const auto sub = Contact(L"sub");
    message->SetAddressee(bob);
    message->SetAttachedItem(sub);
    const auto crosslink = std::make_shared<CCrosslinkMsgDetails>(L"carol", "l1", L"Other", "");
    message->SetCrosslink(crosslink);
    const auto record = m_fake.NewItem("rec-1", false);
    message->SetHistoryItem(record);
    EXPECT_TRUE(message->IsLive());
    message->SetNotLive();

    EXPECT_EQ(in->GetMessageId(), "31");
    EXPECT_EQ(in->Eid(), "e");
    EXPECT_EQ(in->Uid(), "u");
    EXPECT_EQ(in->EmergencyId(), "m");
    EXPECT_EQ(in->GetCodecName(), "opus");
    EXPECT_EQ(in->GetPacketDuration(), 60u);
    EXPECT_EQ(in->GetAuthor(), L"al");
    EXPECT_EQ(in->GetAuthorFullName(), L"Alice A.");
    EXPECT_EQ(in->GetCreated().value, sent.value);
    EXPECT_EQ(in->GetLinkedItem(), bob);
    EXPECT_EQ(message->GetAttachedItem(), sub);
    EXPECT_EQ(in->GetCrosslink(), crosslink);
    EXPECT_EQ(message->GetHistoryItem(), record);
    EXPECT_TRUE(in->HasHistoryItem()) << "the node's record is the history's already";
    EXPECT_EQ(in->LocalId(), "rec-1");
    EXPECT_FALSE(message->IsLive());
    EXPECT_FALSE(in->IsLive());
}

// The content key unwraps with the user's key, and the codec header deciphers with it; the message's decoder says
// whether it can start from that header.
TEST_F(SessionIncomingMessageTest, TheHeaderIsDecipheredAndTriedOnTheDecoder) {
    test::ClientSettings settings{m_client};
    const auto pair = test::SharedKeyPair(2048);
    CAudioEncipher cipher(&m_client);
    const test::VoicePackets voice = test::EncodeVoice(m_client, 1, nullptr);
    const auto message = m_voice->CreateMessageIn(m_sender, nullptr);
    EXPECT_FALSE(message->SetupDecipher("not a key", pair));
    ASSERT_TRUE(message->SetupDecipher(cipher.GetInitString(test::PublicHalf(*pair).get()), pair));
    const AudioHeaderDesc sealed = cipher.EncryptPacket(voice.header.data.get(), voice.header.length);
    message->SetCodecHeader(std::vector<std::uint8_t>(sealed.data.get(), sealed.data.get() + sealed.length));
    const AudioHeaderDesc header = message->GetMessageIn()->GetHeader();
    EXPECT_EQ(std::vector<std::uint8_t>(header.data.get(), header.data.get() + header.length),
              std::vector<std::uint8_t>(voice.header.data.get(), voice.header.data.get() + voice.header.length));

    EXPECT_FALSE(message->CanUseCodecHeader()) << "no decoder, no judgement";
    const auto decoder = std::make_shared<CAudioFilterOpusDeflateWin32>(
        &m_client, true, test::MakeJitterManager(m_client, settings, 240),
        CAudioFilterDeflateBase::SenderKey{L"alice", L""});
    message->GetMessageIn()->SetChainHead(decoder);
    EXPECT_TRUE(message->CanUseCodecHeader());
    EXPECT_FALSE(decoder->IsReady()) << "the decoder itself is left as it was";
    message->SetCodecHeader({1, 2, 3});
    EXPECT_FALSE(message->CanUseCodecHeader());
}

}  // namespace
