#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/NetworkAddressText.h"
#include "messaging/CMessageTunnelManager.h"
#include "messaging/CNetworkMessagePause.h"
#include "net/CFunctionConsequence.h"
#include "net/CNetworkDispatcher.h"
#include "net/CRsa.h"
#include "tests/messaging/ManagerFixture.h"
#include "tests/session/RunnerOnExecutor.h"
#include "tests/support/TestKeys.h"
#include "tests/support/service/PlayedPeer.h"
#include "tests/support/service/ServiceEnvelopes.h"

namespace {

using MESSAGING::CMessageIn;
using MESSAGING::CMessageOutTunnel;
using test::PeerAnswer;

// Alice's tunnels beside her message manager. Her outgoing tunnels lead to bob, whom the local service plays at a
// location of his own; their keep-alives and cancels go there through her link, stepped by a job runner, and the
// user checks they start go to the local supernode. All on virtual time; what crosses the service is awaited in
// real time.
class TunnelManagerTest : public test::ManagerFixture {
protected:
    TunnelManagerTest() {
        AnswerAsAlice(m_runner.Runner(), test::SharedKeyPair(1024));
        m_client.SetResult("GetCurrentSupernode", test::UdpLocationOf(m_service.UdpAddress()));
        m_client.On("GetPublicKey", [this](const std::string& name) -> std::shared_ptr<Crypt::CRsa> {
            return name == "bob" ? test::PublicHalf(*m_peer.KeyPair()) : nullptr;
        });
        m_bob->SetPublicKey(test::PublicHalf(*m_peer.KeyPair()));
        m_service.AddPeer(m_peer);
    }

    void SetUp() override { StartForPeers(); }
    void TearDown() override {
        m_runner.Stop([this](const std::function<bool()>& done) { return CycleUntil(done, 30000); });
    }

    CMessageTunnelManager& Tunnels() { return *m_manager->GetTunnels(); }

    // Alice's message to `contact` announced with `id`, its location bob's.
    std::shared_ptr<MESSAGING::CMessageOut> NewOut(const std::shared_ptr<BUDDY_::CItem>& contact,
                                                   const std::string& id) {
        auto message = std::make_shared<MESSAGING::CMessageOut>(&m_client, m_fake.Wire(), contact, m_link);
        message->SetMessageId(id);
        message->SetLocation(m_peer.UdpLocation(5));
        return message;
    }
    // One second of the controller's self-check: the clock moves, then the tunnels are checked.
    void Second() {
        AdvanceBy(1000);
        Tunnels().CheckTunnels();
    }
    // The bodies of the requests with that command that reached bob, a resent one once, waiting until there are
    // `count`.
    std::vector<std::string> AtBob(const std::string& command, std::size_t count) {
        std::vector<std::string> bodies;
        WaitForLink([&] {
            bodies.clear();
            std::set<std::string> seen;
            for (const auto& arrival : m_peer.Arrivals()) {
                if (arrival.body.find("\"command\":\"" + command + "\"") != std::string::npos &&
                    seen.insert(arrival.rid).second) {
                    bodies.push_back(arrival.body);
                }
            }
            return bodies.size() >= count;
        });
        return bodies;
    }
    // The user checks that reached the service, a resent one once.
    std::size_t UserChecks() const {
        std::set<std::string> checks;
        for (const auto& message : m_service.Received()) {
            if (test::CommandOf(message) == "check_user") {
                checks.insert(message.rid);
            }
        }
        return checks.size();
    }

    test::PlayedPeer m_peer{"bob", test::SharedKeyPair(2048)};
    test::RunnerOnExecutor m_runner;
};

TEST_F(TunnelManagerTest, AThirteenthIncomingTunnelIsRefusedAndOverwritesNone) {
    std::vector<std::shared_ptr<BUDDY_::CBuddy>> senders;
    for (int n = 1; n <= 13; ++n) {
        senders.push_back(m_list->NewBuddy(L"sender" + std::to_wstring(n)));
    }
    for (std::size_t n = 0; n < 12; ++n) {
        ASSERT_TRUE(Tunnels().SetupInTunnel(NewIn(senders[n], std::to_string(100 + n))));
    }
    EXPECT_TRUE(Tunnels().SetupInTunnel(NewIn(senders[0], "100"))) << "the same announcement again";
    EXPECT_FALSE(Tunnels().SetupInTunnel(NewIn(senders[12], "112")));
    EXPECT_EQ(Logged(L"FuzzyMap has failed to store the value"), 1u);
    EXPECT_EQ(Tunnels().FindInTunnel(senders[12], ""), nullptr);
    for (std::size_t n = 0; n < 12; ++n) {
        const auto tunnel = Tunnels().FindInTunnel(senders[n], "");
        ASSERT_NE(tunnel, nullptr) << n;
        EXPECT_EQ(tunnel->GetTemplate()->GetMessageId(), std::to_string(100 + n));
    }
    EXPECT_EQ(Tunnels().FindInTunnel(nullptr, "105"), Tunnels().FindInTunnel(senders[5], ""));
    EXPECT_EQ(Tunnels().FindInTunnelByNumber(nullptr, 107), Tunnels().FindInTunnel(senders[7], ""));
}

// A tunnel without keep-alives lives 15000 ms and goes at 15001; keep-alives keep it for 75000 ms without messages.
TEST_F(TunnelManagerTest, SilentTunnelsGoAtTheirTimeOuts) {
    ASSERT_TRUE(Tunnels().SetupInTunnel(NewIn(m_bob, "40")));
    AdvanceBy(15000);
    Tunnels().CheckTunnels();
    EXPECT_NE(Tunnels().FindInTunnel(m_bob, ""), nullptr) << "at 15000 ms";
    AdvanceBy(1);
    Tunnels().CheckTunnels();
    EXPECT_EQ(Tunnels().FindInTunnel(m_bob, ""), nullptr) << "at 15001 ms";
    EXPECT_EQ(Logged(L"Start removing tunnel from bob - no KA's"), 1u);

    ASSERT_TRUE(Tunnels().SetupInTunnel(NewIn(m_carol, "41")));
    const auto tunnel = Tunnels().FindInTunnel(m_carol, "");
    for (int step = 1; step <= 7; ++step) {
        AdvanceBy(10000);
        Tunnels().OnKeepAliveReceived(tunnel);
        Tunnels().CheckTunnels();
    }
    AdvanceBy(5000);
    Tunnels().CheckTunnels();
    EXPECT_NE(Tunnels().FindInTunnel(m_carol, ""), nullptr) << "at 75000 ms";
    AdvanceBy(1);
    Tunnels().CheckTunnels();
    EXPECT_EQ(Tunnels().FindInTunnel(m_carol, ""), nullptr) << "at 75001 ms";
    EXPECT_EQ(Logged(L"Start removing tunnel from carol - no messages"), 1u);
}

TEST_F(TunnelManagerTest, ATalkingSenderIsNeverDropped) {
    ASSERT_TRUE(Tunnels().SetupInTunnel(NewIn(m_bob, "40")));
    const auto talking = Registered(m_bob, "7", std::make_shared<test::RecordingFilter>());
    for (int second = 0; second < 100; ++second) {
        Second();
    }
    EXPECT_NE(Tunnels().FindInTunnel(m_bob, ""), nullptr);
    EXPECT_EQ(Logged(L"Start removing tunnel from bob"), 0u);
}

TEST_F(TunnelManagerTest, RenewingHandsOverOnlyATemplateThatHandledPackets) {
    ASSERT_TRUE(Tunnels().SetupInTunnel(NewIn(m_bob, "40")));
    const auto tunnel = Tunnels().FindInTunnel(m_bob, "");
    const auto unused = tunnel->GetTemplate();
    EXPECT_EQ(Tunnels().RenewInTunnel(tunnel, "u1"), nullptr);
    EXPECT_EQ(tunnel->GetTemplate(), unused);

    for (std::uint32_t number = 300; number <= 302; ++number) {
        std::uint32_t index = number;
        ASSERT_TRUE(unused->OnTunnelPacketNumber(index));
        Store(*unused, index, index);
    }
    EXPECT_EQ(Tunnels().RenewInTunnel(tunnel, "u2"), unused);
    const auto fresh = tunnel->GetTemplate();
    ASSERT_NE(fresh, unused);
    EXPECT_TRUE(fresh->IsViaTunnel());
    EXPECT_EQ(fresh->Uid(), "u2");
    EXPECT_EQ(fresh->GetStoredPacketCount(), 0u);
}

TEST(OutTunnelTest, NextBaseMovesOnByTheLastIndexAndBackToZero) {
    struct Step {
        std::uint32_t lastIndex;
        std::uint32_t base;
    };
    CMessageOutTunnel tunnel(nullptr, nullptr, 0);
    for (const Step& step : {Step{40, 1040}, Step{1200, 0}, Step{1200, 2200}, Step{999, 4199}, Step{1000, 0}}) {
        EXPECT_EQ(tunnel.NextBase(step.lastIndex, 0), step.base) << step.lastIndex;
        EXPECT_EQ(tunnel.GetBase(), step.base);
    }
}

TEST_F(TunnelManagerTest, ASecondOutgoingTunnelCancelsTheFirst) {
    EXPECT_TRUE(Tunnels().RequestOutTunnel(m_bob));
    EXPECT_FALSE(Tunnels().RequestOutTunnel(m_bob)) << "already requested";
    const auto first = NewOut(m_bob, "4242");
    ASSERT_TRUE(Tunnels().SetupOutTunnel(first, m_bob, nullptr));
    EXPECT_TRUE(Tunnels().SetupOutTunnel(first, m_bob, nullptr)) << "the same tunnel again";
    EXPECT_FALSE(Tunnels().RequestOutTunnel(m_bob)) << "set up";

    ASSERT_TRUE(Tunnels().SetupOutTunnel(NewOut(m_carol, "4343"), m_carol, nullptr));
    EXPECT_EQ(Tunnels().FindOutTunnel(m_bob), nullptr);
    EXPECT_NE(Tunnels().FindOutTunnelFor(m_carol, "4343"), nullptr);
    EXPECT_EQ(Tunnels().FindOutTunnelFor(m_carol, "4242"), nullptr);
    EXPECT_EQ(AtBob("message_cancel", 1), std::vector<std::string>{R"({"command":"message_cancel","to":"bob"})"});
    EXPECT_TRUE(Tunnels().RequestOutTunnel(m_bob)) << "cancelled, and no longer pending";
}

// Keep-alives go every 5000 ms while bob answers them; once he stops, the second unanswered one expires the tunnel.
TEST_F(TunnelManagerTest, KeepAlivesEveryFiveSecondsAndTwoUnansweredCancel) {
    ASSERT_TRUE(Tunnels().SetupOutTunnel(NewOut(m_bob, "4242"), m_bob, nullptr));
    const auto tunnel = Tunnels().FindOutTunnel(m_bob);
    for (std::size_t second = 1; second <= 15; ++second) {
        Second();
        ASSERT_EQ(AtBob("message_ka", second / 5).size(), second / 5) << second;
        // Bob's answer reaches the tunnel before the clock moves on.
        ASSERT_TRUE(WaitForLink([&] { return tunnel->GetUnanswered() == 0; })) << second;
    }
    EXPECT_EQ(AtBob("message_ka", 3)[0], R"({"command":"message_ka","to":"bob","message_id":4242})");
    EXPECT_NE(Tunnels().FindOutTunnel(m_bob), nullptr) << "every keep-alive answered";

    m_peer.SetAnswerTo("message_ka", PeerAnswer::Silence);
    for (int second = 16; second <= 25; ++second) {
        Second();
    }
    EXPECT_EQ(AtBob("message_ka", 5).size(), 5u);
    EXPECT_EQ(tunnel->GetUnanswered(), 2u);
    EXPECT_NE(Tunnels().FindOutTunnel(m_bob), nullptr) << "two keep-alives unanswered so far";
    Second();
    EXPECT_EQ(Tunnels().FindOutTunnel(m_bob), nullptr);
    EXPECT_EQ(AtBob("message_cancel", 1).size(), 1u);
}

// A pause through the tunnel that no location answers (the recipient's client has gone) drops the tunnel at once,
// with no cancel sent to where nobody answers; an answered pause keeps it.
TEST_F(TunnelManagerTest, APauseThatNoLocationAnswersDropsTheTunnel) {
    struct Case {
        const char* name;
        PeerAnswer answer;
        bool kept;
    };
    for (const Case& c :
         {Case{"answered", PeerAnswer::Success, true}, Case{"unanswered", PeerAnswer::Silence, false}}) {
        SCOPED_TRACE(c.name);
        Tunnels().Reset();
        m_peer.SetAnswerTo("message_pause", c.answer);
        ASSERT_TRUE(Tunnels().SetupOutTunnel(NewOut(m_bob, "4242"), m_bob, nullptr));
        const auto pause = std::make_shared<CNetworkMessagePause>(
            &m_client, Tunnels().FindOutTunnel(m_bob)->GetMessage(),
            std::make_unique<CFunctionConsequence>(m_manager->GetTunnels()), NewOut(m_bob, "4343"));
        m_runner.Runner()->AddJob(pause);
        ASSERT_TRUE(CycleUntil([&] { return pause->IsDone(); }, 30000));
        EXPECT_EQ(Tunnels().FindOutTunnel(m_bob) != nullptr, c.kept);
    }
    EXPECT_EQ(Logged(L"Removing tunnel to bob - no location answered"), 1u);
    EXPECT_EQ(Calls("OnMessageOutUndelivered"), 1u) << "the paused message is resent";
    EXPECT_TRUE(AtBob("message_cancel", 0).empty());
}

// A refused keep-alive checks the user; a second refusal while that check is pending starts none.
TEST_F(TunnelManagerTest, AFailedKeepAliveStartsOneUserCheck) {
    m_peer.SetAnswerTo("message_ka", PeerAnswer::Error, "gone");
    ASSERT_TRUE(Tunnels().SetupOutTunnel(NewOut(m_bob, "4242"), m_bob, nullptr));
    for (int second = 1; second <= 5; ++second) {
        Second();
    }
    ASSERT_TRUE(WaitForLink([&] { return UserChecks() == 1; }));
    for (int second = 6; second <= 10; ++second) {
        Second();
    }
    ASSERT_TRUE(WaitForLink([&] { return Logged(L"(gone) to bob") == 2; }));
    // The cancel goes after the second keep-alive's end on the runner: a check that end started would go first.
    Second();
    EXPECT_EQ(AtBob("message_cancel", 1).size(), 1u);
    EXPECT_EQ(UserChecks(), 1u);
    for (const auto& message : m_service.Received()) {
        if (test::CommandOf(message) == "check_user") {
            EXPECT_EQ(test::BodyOf(message)["username"].asString(), "bob");
        }
    }
}

// Only bob may answer for bob: a success signed by another account, or by nobody, leaves the keep-alive unanswered.
TEST_F(TunnelManagerTest, AKeepAliveAnsweredInAnotherNameGoesUnanswered) {
    struct Case {
        const char* name;
        std::shared_ptr<Crypt::CRsa> signer;
    };
    std::size_t refused = 0;
    for (const Case& c : {Case{"another account", test::SharedKeyPair(1024)}, Case{"unsigned", nullptr}}) {
        SCOPED_TRACE(c.name);
        Tunnels().Reset();
        m_peer.SignWith(c.signer);
        ASSERT_TRUE(Tunnels().SetupOutTunnel(NewOut(m_bob, "4242"), m_bob, nullptr));
        const auto tunnel = Tunnels().FindOutTunnel(m_bob);
        for (int second = 1; second <= 5; ++second) {
            Second();
        }
        ++refused;
        ASSERT_TRUE(WaitForLink([&] { return Logged(L"(reply not verified) to bob") == refused; }));
        EXPECT_EQ(tunnel->GetUnanswered(), 1u);
    }
}

}  // namespace
