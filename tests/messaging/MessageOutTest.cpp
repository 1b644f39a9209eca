#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/CAudioDecipher.h"
#include "audio/CAudioEncipher.h"
#include "contacts/CBuddy.h"
#include "messaging/CMessageOut.h"
#include "net/CRsa.h"
#include "tests/messaging/MessageTestSupport.h"
#include "tests/net/TestDatagramSocket.h"
#include "tests/support/LinkTestSupport.h"
#include "tests/support/TestKeys.h"

namespace {

using MESSAGING::CMessageOut;

constexpr std::size_t kMessageOutPackets = 50;
constexpr std::size_t kLocationAfter = 10;

// One media packet as it left the link: its packet id and payload.
struct Delivered {
    std::uint32_t pid = 0;
    std::string payload;
};

// Outgoing messages sending through a supernode link on loopback, over UDP to a socket of the test's or over the
// pipe to the local supernode.
class MessageOutTest : public test::LinkTest, public ::testing::WithParamInterface<bool> {
protected:
    std::shared_ptr<CMessageOut> NewOut(const std::shared_ptr<BUDDY_::CItem>& recipient,
                                        std::shared_ptr<CSocketServer> link) {
        auto message = std::make_shared<CMessageOut>(&m_client, m_fake.Wire(), recipient, std::move(link));
        message->SetMessageId("77");
        return message;
    }
    std::shared_ptr<BUDDY_::CBuddy> Contact(const std::wstring& name) {
        return std::make_shared<BUDDY_::CBuddy>(name, std::make_shared<THREAD_MISC::CLock>());
    }
    CNetworkLocation PeerLocation(bool pipe) const {
        return pipe ? test::TcpLocationOf(m_peer.address, 0) : test::UdpLocationOf(m_peer.address);
    }

    // The first `count` media packets that went out, in the order they arrived.
    std::vector<Delivered> Deliveries(bool pipe, std::size_t count) {
        std::vector<Delivered> delivered;
        if (pipe) {
            EXPECT_TRUE(m_service.WaitUntil([&] { return m_service.Count("a") >= count; }));
            for (const auto& message : m_service.Received()) {
                if (message.contentType == "a") {
                    delivered.push_back({static_cast<std::uint32_t>(std::stoul(message.pid)), message.body});
                }
            }
            return delivered;
        }
        while (delivered.size() < count) {
            const auto frame = m_peer.Receive();
            if (!frame || frame->size() < 8) {
                ADD_FAILURE() << "a media frame is missing";
                break;
            }
            const auto byte = [&](std::size_t at) {
                return static_cast<std::uint32_t>(static_cast<std::uint8_t>((*frame)[at]));
            };
            EXPECT_EQ(byte(2) | byte(3) << 8, 77u);
            delivered.push_back({byte(6) | byte(7) << 8, frame->substr(8)});
        }
        return delivered;
    }

    static std::vector<std::uint8_t> BytesOf(const std::string& text) { return {text.begin(), text.end()}; }

    test::FakeMessageServices m_fake;
    const test::TestDatagramSocket m_peer;
};

// The location arrives after packet 10: the first ten wait, logging why; from then on each new packet sends the
// oldest waiting one, and after the transmission the drain sends the rest, one per packet duration. Every packet
// reaches the peer once, in index order, and deciphers to what the encoder made.
TEST_P(MessageOutTest, PacketsWaitForTheLocationThenLeaveInOrder) {
    const bool pipe = GetParam();
    ASSERT_TRUE(StartLink());
    if (pipe) {
        ConnectPipe();
    }
    const auto pair = test::SharedKeyPair(2048);
    CAudioEncipher cipher(&m_client);
    const test::VoicePackets voice = test::EncodeVoice(m_client, kMessageOutPackets, &cipher);
    ASSERT_EQ(voice.packets.size(), kMessageOutPackets);

    const auto message = NewOut(Contact(L"bob"), m_link);
    test::SpeakWithLateLocation(*message, m_client, voice, kLocationAfter, PeerLocation(pipe),
                                [this](std::uint64_t ms) { AdvanceBy(ms); });

    CAudioDecipher decipher(&m_client);
    ASSERT_TRUE(decipher.SetInitString(cipher.GetInitString(test::PublicHalf(*pair).get()), pair.get()));
    const std::vector<Delivered> delivered = Deliveries(pipe, kMessageOutPackets);
    ASSERT_EQ(delivered.size(), kMessageOutPackets);
    for (std::size_t at = 0; at < kMessageOutPackets; ++at) {
        SCOPED_TRACE(at);
        EXPECT_EQ(delivered[at].pid, at);
        const std::vector<std::uint8_t> sealed = BytesOf(delivered[at].payload);
        const AudioHeaderDesc plain = decipher.DecryptPacket(sealed.data(), static_cast<std::uint32_t>(sealed.size()));
        ASSERT_FALSE(plain.IsEmpty());
        EXPECT_EQ(std::vector<std::uint8_t>(plain.data.get(), plain.data.get() + plain.length), voice.plain[at]);
    }
}

INSTANTIATE_TEST_SUITE_P(UdpAndPipe, MessageOutTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "OverThePipe" : "OverUdp"; });

// A drain that runs while the transmission goes on (the message plays from a file) has sent the waiting packet
// already: the next packet sends itself, not that one again, and nothing waits once every packet went.
TEST_F(MessageOutTest, APacketTheDrainSentIsNotSentAgainAndTheNextOneIsNotLost) {
    ASSERT_TRUE(StartLink());
    const auto message = NewOut(Contact(L"bob"), m_link);
    message->SetPacketDuration(20);
    message->ProcessBuffer(test::PacketOf({1, 0}, 0, 0, 20));
    message->SetLocation(PeerLocation(false));
    AdvanceBy(20);
    message->Pull();
    for (std::uint32_t index = 1; index < 4; ++index) {
        AdvanceBy(20);
        message->ProcessBuffer(test::PacketOf({1, static_cast<std::uint8_t>(index)}, index, 0, 20));
    }
    for (int step = 0; step < 10 && message->GetCursor() < message->GetStoredCount(); ++step) {
        AdvanceBy(20);
        message->Pull();
    }
    EXPECT_GE(message->GetCursor(), message->GetStoredCount()) << "nothing waits";
    EXPECT_EQ(message->GetSentCount(), 4u);
    std::vector<std::uint32_t> pids;
    for (const Delivered& delivered : Deliveries(false, 4)) {
        pids.push_back(delivered.pid);
    }
    EXPECT_EQ(pids, (std::vector<std::uint32_t>{0, 1, 2, 3}));
}

// A message whose source ended (a file played out) is finished while its last packet still waits behind the
// one sent before it: the drain sends that packet too.
TEST_F(MessageOutTest, AMessageFinishedWithAPacketWaitingSendsItInTheDrain) {
    ASSERT_TRUE(StartLink());
    const auto message = NewOut(Contact(L"bob"), m_link);
    message->SetPacketDuration(20);
    message->ProcessBuffer(test::PacketOf({1, 0}, 0, 0, 20));
    message->SetLocation(PeerLocation(false));
    for (std::uint32_t index = 1; index < 3; ++index) {
        AdvanceBy(20);
        message->ProcessBuffer(test::PacketOf({1, static_cast<std::uint8_t>(index)}, index, 0, 20));
    }
    message->Finish();
    EXPECT_LT(message->GetCursor(), message->GetStoredCount()) << "the last packet waits for the drain";
    AdvanceBy(20);
    message->Pull();
    EXPECT_EQ(message->GetSentCount(), 3u);
    std::vector<std::uint32_t> pids;
    for (const Delivered& delivered : Deliveries(false, 3)) {
        pids.push_back(delivered.pid);
    }
    EXPECT_EQ(pids, (std::vector<std::uint32_t>{0, 1, 2}));
}

using MessageOutLimits = MessageOutTest;

// The link's send fails before it starts; the message counts what it handed to it all the same.
TEST_F(MessageOutLimits, TheDurationLimitHoldsButNotForAnEmergency) {
    const auto recipient = Contact(L"bob");
    recipient->SetStatusInfo({L"", 1});
    ASSERT_EQ(recipient->GetMaxMessageDuration(), 60000u);
    const auto message = NewOut(recipient, m_link);
    const auto emergency = NewOut(recipient, m_link);
    emergency->SetEmergencyId("e-1");
    for (const auto& each : {message, emergency}) {
        each->SetLocation(test::UdpLocationOf(m_peer.address));
    }
    const AudioBufferDesc packet = test::PacketOf({1, 2, 3}, 0, 0, 20);
    for (std::uint32_t sent = 0; sent < 2999; ++sent) {
        message->ProcessBuffer(packet);
        emergency->ProcessBuffer(packet);
    }
    EXPECT_FALSE(message->IsLimitReached());
    message->ProcessBuffer(packet);
    emergency->ProcessBuffer(packet);
    EXPECT_EQ(message->GetSentCount(), 3000u);
    EXPECT_TRUE(message->IsLimitReached());
    EXPECT_FALSE(emergency->IsLimitReached());
    while (emergency->GetSentCount() < CMessageOut::kMaxPackets - 1) {
        emergency->ProcessBuffer(packet);
    }
    EXPECT_FALSE(emergency->IsLimitReached());
    emergency->ProcessBuffer(packet);
    EXPECT_TRUE(emergency->IsLimitReached());
}

TEST_F(MessageOutLimits, WithoutARecipientOrItsLimitThereIsNoDurationLimit) {
    const auto message = NewOut(nullptr, m_link);
    EXPECT_EQ(message->GetMaxDurationMs(), 0u);
    EXPECT_EQ(NewOut(Contact(L"bob"), m_link)->GetMaxDurationMs(), 0u);
}

TEST_F(MessageOutLimits, TheStatisticsLineNamesAnInvalidAddressWhenNothingWasSent) {
    NewOut(nullptr, m_link).reset();
    EXPECT_EQ(Logged(L"Outgoing message [77] address: <invalid> packets [total 0 / sent 0]"), 1u);

    auto message = NewOut(nullptr, m_link);
    for (std::uint32_t index = 0; index < 3; ++index) {
        message->ProcessBuffer(test::PacketOf({1}, index, 0, 20));
    }
    message->Pull();
    EXPECT_EQ(Logged(L"MessageOut can't QD: ldt="), 1u);
    EXPECT_EQ(Logged(L"sserv=1, addr=0, paused=0"), 1u);
    message.reset();
    EXPECT_EQ(Logged(L"Outgoing message [77] network statistics: packets [total 3 / sent 0] duration [60 ms]"), 1u);
}

// The history hears of every packet sent, with the item. An item that became ready is the history's from then on;
// one that never did is handed over when the message goes.
TEST_F(MessageOutLimits, TheHistoryHearsOfEverySentPacketAndGetsAnUnreadyItemOnce) {
    auto ready = NewOut(nullptr, m_link);
    ready->SetHistoryItem(m_fake.NewItem("ready", true), false);
    auto unready = NewOut(nullptr, m_link);
    unready->SetHistoryItem(m_fake.NewItem("unready", false), false);
    for (const auto& message : {ready, unready}) {
        message->ProcessBuffer(test::PacketOf({1}, 0, 0, 20));
        message->SetLocation(test::UdpLocationOf(m_peer.address));
        message->ProcessBuffer(test::PacketOf({1}, 1, 0, 20));
        message->ProcessBuffer(test::PacketOf({1}, 2, 0, 20));
    }
    EXPECT_EQ(m_fake.Calls(), (std::vector<std::string>{"onOutPacket ready", "onOutPacket ready", "onOutPacket unready",
                                                        "onOutPacket unready"}));
    // The drain sends the packet still waiting.
    for (const auto& message : {ready, unready}) {
        AdvanceBy(20);
        message->Pull();
        EXPECT_EQ(message->GetSentCount(), 3u);
    }
    EXPECT_EQ(m_fake.Count("onOutPacket ready"), 3u);
    EXPECT_EQ(m_fake.Count("onOutPacket unready"), 3u);
    ready.reset();
    unready.reset();
    EXPECT_EQ(m_fake.Count("endOutMessage"), 1u);
    EXPECT_EQ(m_fake.Calls().back(), "endOutMessage unready enabled");
}

}  // namespace
