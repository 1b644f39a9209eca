#include <gtest/gtest.h>

#include <json/reader.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "audio/CAudioFilterOpusInflateWin32.h"
#include "commands/CAudioMaggot.h"
#include "commands/CPostOffice.h"
#include "commands/CResendAudioCmd.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "messaging/CMessageManager.h"
#include "messaging/CMessageOut.h"
#include "net/CRsa.h"
#include "tests/commands/SignedInResender.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/session/RunnerOnExecutor.h"
#include "tests/support/LinkTestSupport.h"
#include "tests/support/TestKeys.h"
#include "tests/support/service/PlayedPeer.h"

namespace {

using test::PeerAnswer;

// Stands for the history item of the undelivered message; the messages never look inside.
std::shared_ptr<CHistoryItem> OpaqueItem() {
    auto box = std::make_shared<int>(0);
    return std::shared_ptr<CHistoryItem>(box, reinterpret_cast<CHistoryItem*>(box.get()));
}

Json::Value Parsed(const std::string& body) {
    Json::Value value;
    EXPECT_TRUE(Json::Reader().parse(body, value)) << body;
    return value;
}

// Alice resends a voice message to bob, whom the local service plays at a location of his own, through her link on
// virtual time: her postage queue starts the attempts, a job runner steps them, and her message manager drains the
// replay as her controller's worker would. What crosses the service is awaited in real time.
class ResendTest : public test::LinkTest {
protected:
    ResendTest() {
        AnswerAsAlice(m_runner.Runner(), test::SharedKeyPair(1024));
        test::AnswerAsSignedInResender(m_client, m_manager, m_runner.Runner());
        m_bob->SetLocations({m_peer.UdpLocation(5)});
        m_bob->SetPublicKey(test::PublicHalf(*m_peer.KeyPair()));
        m_service.AddPeer(m_peer);
        m_encoder->Configure(false, false, 80, CodecSettings());
        const CAudioFormat format(16, 1, 16000);
        EXPECT_TRUE(m_encoder->Start({}, &format));
    }
    ~ResendTest() override { m_encoder->Stop(); }
    void SetUp() override { StartForPeers(); }
    void TearDown() override {
        m_client.ClearJournal();
        m_runner.Stop([this](const std::function<bool()>& done) { return CycleUntil(done, 30000); });
        m_client.SetResult("GetMessageManager", std::shared_ptr<MESSAGING::CMessageManager>());
    }

    MESSAGING::Services Services() {
        MESSAGING::Services services;
        services.setDeliveryStatus = [this](const std::shared_ptr<CHistoryItem>& item, std::uint32_t status) {
            if (item == m_item && status == 8) {
                ++m_markedSent;
            }
        };
        return services;
    }
    // Alice's message 4242 to bob that sent `count` packets of 20 ms to the service.
    std::shared_ptr<MESSAGING::CMessageOut> Undelivered(std::uint32_t count) {
        auto message = std::make_shared<MESSAGING::CMessageOut>(&m_client, Services(), m_bob, m_link);
        message->SetMessageId("4242");
        message->SetUid("u1");
        message->SetEid("e1");
        message->SetHistoryItem(m_item, true);
        message->SetChainHead(m_encoder);
        message->SetLocation(m_service.UdpLocation());
        for (std::uint32_t index = 0; index < count; ++index) {
            AudioBufferDesc buffer;
            buffer.data = std::shared_ptr<std::uint8_t[]>(new std::uint8_t[3]{1, 2, static_cast<std::uint8_t>(index)});
            buffer.size = 3;
            buffer.index = index;
            buffer.duration = 20;
            message->ProcessBuffer(buffer);
        }
        return message;
    }
    // Runs the office and the manager's background drain, once a cycle, until the item leaves the queue.
    bool Deliver(CPostOffice& office, const std::shared_ptr<CAudioMaggot>& item, std::uint64_t maxMs = 60000) {
        return CycleUntil(
            [&] {
                office.Step();
                m_manager->BackgroundStep();
                return item->GetState() != IPostage::kPending && office.Count() == 0;
            },
            maxMs);
    }
    std::vector<std::string> AtBob(const std::string& command) const { return m_peer.BodiesOf(command); }

    std::shared_ptr<BUDDY_::CBuddyList> m_list =
        std::make_shared<BUDDY_::CBuddyList>(&m_client, test::QuietBuddyListServices());
    std::shared_ptr<BUDDY_::CBuddy> m_bob = m_list->NewBuddy(L"bob");
    std::shared_ptr<CHistoryItem> m_item = OpaqueItem();
    // The encoder of the undelivered message's capture chain, which gives the resend its codec.
    std::shared_ptr<CAudioFilterOpusInflateWin32> m_encoder = std::make_shared<CAudioFilterOpusInflateWin32>(&m_client);
    std::atomic<int> m_markedSent = 0;
    test::PlayedPeer m_peer{"bob", test::SharedKeyPair(2048)};
    test::RunnerOnExecutor m_runner;
    std::shared_ptr<MESSAGING::CMessageManager> m_manager =
        std::make_shared<MESSAGING::CMessageManager>(&m_client, Services());
};

// Every piece goes again, the last one too, under a new id with the first one's uid, eid and creation time; the end
// names the count the first message sent, and its item counts as sent.
TEST_F(ResendTest, AResendReplaysEveryPieceAndMarksTheItemSent) {
    std::size_t attempts = 0;
    for (const std::uint32_t count : {1u, 5u, 100u}) {
        SCOPED_TRACE(count);
        const int marked = m_markedSent;
        CPostOffice office(&m_client);
        const auto item = std::make_shared<CAudioMaggot>(nullptr, m_bob, Undelivered(count));
        ASSERT_TRUE(office.Post(item));
        ASSERT_TRUE(Deliver(office, item));
        ++attempts;
        EXPECT_EQ(item->GetState(), IPostage::kDelivered);
        EXPECT_EQ(m_markedSent - marked, 1);

        const auto replay = std::get<0>(m_client.LastArgs<std::shared_ptr<MESSAGING::CMessageOut>>("OnMessageOutStop"));
        ASSERT_NE(replay, nullptr);
        EXPECT_EQ(replay->GetSentCount(), count) << "every piece, the last one too";
        EXPECT_NE(replay->GetMessageId(), "4242");

        const auto announcements = AtBob("message");
        ASSERT_EQ(announcements.size(), attempts);
        const Json::Value announcement = Parsed(announcements.back());
        EXPECT_EQ(announcement["message_id"].asString(), replay->GetMessageId());
        EXPECT_EQ(announcement["uid"].asString(), "u1");
        EXPECT_EQ(announcement["eid"].asString(), "e1");
        EXPECT_EQ(announcement["sts"].asInt64(), 1700000000);
        EXPECT_EQ(announcement["codec"].asString(), "opus");
        EXPECT_EQ(AtBob("end_message").back(), R"({"command":"end_message","message_id":")" + replay->GetMessageId() +
                                                   R"(","to":"bob","size":)" + std::to_string(count) + "}");
    }
}

// A busy recipient fails the attempt; the next one follows 7644 ms after that failure and delivers.
TEST_F(ResendTest, ABusyRecipientIsTriedAgainAfterThePostageDelay) {
    m_peer.SetAnswerTo("message", PeerAnswer::Error, "busy");
    CPostOffice office(&m_client);
    const auto item = std::make_shared<CAudioMaggot>(nullptr, m_bob, Undelivered(5));
    ASSERT_TRUE(office.Post(item));
    ASSERT_TRUE(CycleUntil([&] { return item->GetFailures() == 1; }));
    const std::uint64_t failed = Now();
    m_peer.SetAnswerTo("message", PeerAnswer::Success);
    ASSERT_TRUE(CycleUntil(
        [&] {
            office.Step();
            return AtBob("message").size() == 2;
        },
        20000));
    // Not sooner than the delay; later only by the steps of the new attempt until its request arrives, well before
    // the delay of a second failure.
    EXPECT_GE(Now() - failed, IPostage::RetryDelayMs(1));
    EXPECT_LE(Now() - failed, IPostage::RetryDelayMs(1) + 1000);
    ASSERT_TRUE(Deliver(office, item));
    EXPECT_EQ(item->GetState(), IPostage::kDelivered);
    EXPECT_EQ(m_markedSent, 1);
    EXPECT_EQ(Logged(L"Can't send NMC-resend (busy) to bob"), 1u);
}

TEST_F(ResendTest, AResendMadeWhileSignedOutIsNeverTriedAgain) {
    m_client.SetResult("GetSessionState", SessionState::SignedOut);
    CPostOffice office(&m_client);
    const auto item = std::make_shared<CAudioMaggot>(nullptr, m_bob, Undelivered(5));
    ASSERT_TRUE(office.Post(item));
    ASSERT_TRUE(Deliver(office, item));
    EXPECT_EQ(item->GetState(), IPostage::kGivenUp);
    m_client.SetResult("GetSessionState", SessionState::SignedIn);
    CycleUntil(
        [&] {
            office.Step();
            return false;
        },
        20000);
    EXPECT_EQ(Logged(L"ResendAudio: Not signed in"), 1u);
    EXPECT_TRUE(AtBob("message").empty());
    EXPECT_EQ(m_markedSent, 0);
}

}  // namespace
