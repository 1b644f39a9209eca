#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>

#include "commands/CAudioMaggot.h"
#include "commands/CPostOffice.h"
#include "foundation/HexMd5.h"
#include "messaging/CMessageManager.h"
#include "tests/commands/SignedInResender.h"
#include "tests/messaging/SignedInVoiceFixture.h"

namespace {

using MESSAGING::CMessageOut;

// Alice's voice message to bob, both signed in to the local service, when the service loses every fifth of its
// packets on the way to bob. Alice's controller, played here, posts every message reported undelivered to her
// postage queue, and her message manager drains the replay as her controller's worker would.
class ResendRoad : public test::SignedInVoiceFixture {
protected:
    explicit ResendRoad(std::size_t packets) : SignedInVoiceFixture(packets), m_packets(packets) {
        test::AnswerAsSignedInResender(m_client, m_manager, m_runner.Runner());
    }
    void TearDown() override {
        SignedInVoiceFixture::TearDown();
        m_client.SetResult("GetMessageManager", std::shared_ptr<MESSAGING::CMessageManager>());
    }

    // Bob has alice's message, which she spoke whole, with every fifth packet lost on its way.
    std::shared_ptr<CMessageOut> SpeakThroughLoss() {
        SignInAll();
        test::FaultPlan plan;
        for (unsigned ordinal = 0; ordinal < m_packets; ordinal += 5) {
            plan.lose.insert(ordinal);
        }
        m_service.RelayedMedia("alice", "bob").SetPlan(plan);
        EXPECT_TRUE(RunToEnd(Connect()));
        EXPECT_TRUE(BobsMessage(kMessageId));
        auto message = Speak();
        // The content key, as the announcement's cipher keeps it, so that a replay enciphers as the first message.
        message->SetTag(foundation::HexEncode(m_cipher.GetKey().data(), m_cipher.GetKey().size()));
        message->SetChainHead(m_encoder);
        EXPECT_TRUE(WaitForLink([&] { return m_service.RelayedMedia("alice", "bob").Handled() == m_packets; }));
        EXPECT_EQ(m_service.RelayedMedia("alice", "bob").Lost(), (m_packets + 4) / 5);
        return message;
    }
    // Ends the message; what bob reported undelivered goes to the postage queue.
    std::shared_ptr<CAudioMaggot> EndAndPostUndelivered(const std::shared_ptr<CMessageOut>& message) {
        EXPECT_TRUE(RunToEnd(Disconnect(message)));
        EXPECT_EQ(m_client.Calls("OnMessageOutUndelivered"), 1u);
        if (m_client.Calls("OnMessageOutUndelivered") == 0) {
            return nullptr;
        }
        const auto [undelivered, resend] =
            m_client.LastArgs<std::shared_ptr<CMessageOut>, bool>("OnMessageOutUndelivered");
        EXPECT_EQ(undelivered, message);
        auto item = std::make_shared<CAudioMaggot>(nullptr, m_bob, undelivered);
        EXPECT_TRUE(m_office.Post(item));
        return item;
    }
    // Runs the office and the manager's background drain, once a cycle, until `done` holds.
    bool RunOfficeUntil(const std::function<bool()>& done, std::uint64_t maxMs = 60000) {
        return CycleUntil(
            [&] {
                m_office.Step();
                m_manager->BackgroundStep();
                return done();
            },
            maxMs);
    }
    // Until the item leaves the queue.
    bool Deliver(const std::shared_ptr<CAudioMaggot>& item) {
        return RunOfficeUntil([&] { return item->GetState() != IPostage::kPending && m_office.Count() == 0; });
    }
    // Bob's message of the last replay, once it holds every packet.
    bool BobHoldsTheReplay() {
        const auto replay = std::get<0>(m_client.LastArgs<std::shared_ptr<CMessageOut>>("OnMessageOutStop"));
        const auto received = replay ? BobsMessage(replay->GetMessageId()) : nullptr;
        return received && WaitForPackets(*received, static_cast<std::uint32_t>(m_packets));
    }

    const std::size_t m_packets;
    std::shared_ptr<MESSAGING::CMessageManager> m_manager =
        std::make_shared<MESSAGING::CMessageManager>(&m_client, m_aliceFake.Wire());
    CPostOffice m_office{&m_client};
};

class VoiceResendEndToEndTest : public ResendRoad, public ::testing::WithParamInterface<std::size_t> {
protected:
    VoiceResendEndToEndTest() : ResendRoad(GetParam()) {}
};

// Bob reports the loss once at the end; the replay under a new id brings him every packet, and only then does the
// first message's item count as delivered.
TEST_P(VoiceResendEndToEndTest, TheReplayBringsBobEveryPacketAndMarksTheItemDelivered) {
    const auto message = SpeakThroughLoss();
    EXPECT_LT(BobsMessage(kMessageId)->GetStoredPacketCount(), GetParam());
    const auto item = EndAndPostUndelivered(message);
    ASSERT_TRUE(item);
    EXPECT_EQ(m_aliceFake.Count("setDeliveryStatus out 8"), 0u);

    ASSERT_TRUE(Deliver(item));
    EXPECT_EQ(item->GetState(), IPostage::kDelivered);
    EXPECT_TRUE(BobHoldsTheReplay());
    EXPECT_EQ(m_aliceFake.Count("setDeliveryStatus out 8"), 1u);
    EXPECT_EQ(m_client.Calls("OnMessageOutUndelivered"), 1u) << "the replay is not reported again";
    ExpectCarolHeardNothing();
}

INSTANTIATE_TEST_SUITE_P(Lengths, VoiceResendEndToEndTest, ::testing::Values(1, 5, 100),
                         [](const auto& info) { return std::to_string(info.param) + "Packets"; });

class VoiceResendRestartTest : public ResendRoad {
protected:
    VoiceResendRestartTest() : ResendRoad(100) {}
};

// Alice's link restarts while the replay drains: what the replay sends meanwhile is lost, so bob refuses that attempt
// and the postage queue tries again; the later attempt delivers, and neither the loss nor the delivery is reported
// twice.
TEST_F(VoiceResendRestartTest, AReplayCutByALinkRestartFailsAndALaterOneDelivers) {
    const auto item = EndAndPostUndelivered(SpeakThroughLoss());
    ASSERT_TRUE(item);
    ASSERT_TRUE(RunOfficeUntil([&] { return m_bobClient.Calls("AcceptIncomingMessage") == 2; }));
    RestartAlicesLink([&] { RunOfficeUntil([&] { return item->GetFailures() == 1; }); });
    NameOwnRoute();
    EXPECT_EQ(item->GetFailures(), 1u);

    ASSERT_TRUE(Deliver(item));
    EXPECT_EQ(item->GetState(), IPostage::kDelivered);
    EXPECT_EQ(item->GetFailures(), 1u);
    EXPECT_TRUE(BobHoldsTheReplay());
    EXPECT_EQ(m_aliceFake.Count("setDeliveryStatus out 8"), 1u);
    EXPECT_EQ(m_client.Calls("OnMessageOutUndelivered"), 1u);
    ExpectCarolHeardNothing();
}

}  // namespace
