#include <fmt/format.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/AddressResolution.h"
#include "tests/net/DeliveryLinkTest.h"

namespace {

using test::DeliveryLinkTest;
using test::RecordingSocketSubscription;

constexpr auto kFailed = ConnectionResult::ServerError;

sockaddr_in DocumentationAddress(std::uint8_t host, std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(0xC0000200u | host);  // 192.0.2.x: documentation only, never reached
    address.sin_port = htons(port);
    return address;
}

struct SendsCase {
    std::uint32_t timeoutMs;
    std::uint32_t sends;
};

class LinkResendTest : public DeliveryLinkTest, public ::testing::WithParamInterface<SendsCase> {};

// An unconfirmed message goes out at once and then every 2 s, as often as its time-out allows; the send that would
// come next ends it with one failure instead.
TEST_P(LinkResendTest, AMessageIsSentAsOftenAsItsTimeOutAllows) {
    const auto [timeoutMs, sends] = GetParam();
    StartWithUdp();
    const auto subscription = std::make_shared<RecordingSocketSubscription>();
    ASSERT_TRUE(Send("c1", "r1", subscription, timeoutMs));
    CycleNow();
    EXPECT_TRUE(ArrivedExactly("c1", 1));
    for (std::uint32_t sent = 2; sent <= sends; ++sent) {
        AdvanceBy(1999);
        EXPECT_EQ(Arrived("c1"), sent - 1);
        m_clock->Advance(1);
        CycleNow();
        EXPECT_TRUE(ArrivedExactly("c1", sent));
    }
    AdvanceBy(1999);
    EXPECT_TRUE(subscription->SendFailures().empty());
    m_clock->Advance(1);
    CycleNow();
    EXPECT_EQ(subscription->SendFailures(), std::vector{kFailed});

    AdvanceBy(30000);
    EXPECT_EQ(Arrived("c1"), sends);
    EXPECT_EQ(subscription->SendFailures().size(), 1u);
    EXPECT_EQ(subscription->Delivered(), 0);
}

INSTANTIATE_TEST_SUITE_P(TimeOuts, LinkResendTest,
                         ::testing::Values(SendsCase{0, 8}, SendsCase{5000, 2}, SendsCase{1000, 1}));

// However many sends its time-out allows, a message lives 30 s at most.
TEST_F(DeliveryLinkTest, AnUnconfirmedMessageEndsThirtySecondsAfterItWasMade) {
    StartWithUdp();
    const auto subscription = std::make_shared<RecordingSocketSubscription>();
    const std::uint64_t made = Now();
    ASSERT_TRUE(Send("c1", "r1", subscription, 60000));
    CycleNow();
    while (Now() + 2000 < made + 30000) {
        AdvanceBy(2000);
    }
    AdvanceBy(made + 30000 - Now());
    EXPECT_TRUE(subscription->SendFailures().empty());
    EXPECT_TRUE(ArrivedExactly("c1", 16));
    m_clock->Advance(1);
    CycleNow();
    EXPECT_EQ(subscription->SendFailures(), std::vector{kFailed});
    AdvanceBy(30000);
    EXPECT_EQ(subscription->SendFailures().size(), 1u);
    EXPECT_EQ(Arrived("c1"), 16u);
}

// A message that goes over the pipe and by datagram counts two sends in each cycle. Over the pipe the "to" line
// of the destinations below rank 100 takes the place of the envelope's first line.
TEST_F(DeliveryLinkTest, AMessageOverThePipeAndByDatagramCountsTwoSendsACycle) {
    StartWithUdp();
    ConnectPipe();
    const auto subscription = std::make_shared<RecordingSocketSubscription>();
    ASSERT_TRUE(Send("c1", "r1", subscription, 0,
                     {test::TcpLocationOf(DocumentationAddress(1, 4000), 20), m_service.UdpLocation(),
                      test::TcpLocationOf(DocumentationAddress(2, 4001), 99),
                      test::TcpLocationOf(DocumentationAddress(3, 4002), 100)}));
    CycleNow();
    for (int cycle = 1; cycle < 4; ++cycle) {
        AdvanceBy(2000);
    }
    EXPECT_TRUE(subscription->SendFailures().empty());
    AdvanceBy(2000);
    EXPECT_EQ(subscription->SendFailures(), std::vector{kFailed});
    EXPECT_TRUE(ArrivedExactly("c1", 4, true));
    EXPECT_TRUE(ArrivedExactly("c1", 4, false));

    const std::string message = Message("c1", "r1");
    const auto overPipe = Arrivals("c1", true).front();
    EXPECT_EQ(overPipe.to, "192.0.2.1:4000,192.0.2.2:4001");
    EXPECT_EQ(overPipe.bytes, "MB\nto:192.0.2.1:4000,192.0.2.2:4001\n" + message.substr(3));
    EXPECT_EQ(Arrivals("c1", false).front().bytes, message);
}

// Without a destination to name, the pipe carries the envelope as it is.
TEST_F(DeliveryLinkTest, APipeMessageWithoutListedDestinationsGoesUnchanged) {
    ASSERT_TRUE(StartLink());
    m_service.ConfirmDeliveries(false);
    ConnectPipe();
    const auto subscription = std::make_shared<RecordingSocketSubscription>();
    ASSERT_TRUE(Send("c1", "r1", subscription, 1000, {test::TcpLocationOf(DocumentationAddress(3, 4002), 100)}));
    AdvanceBy(20);
    ASSERT_TRUE(ArrivedExactly("c1", 1, true));
    EXPECT_EQ(Arrivals("c1", true).front().bytes, Message("c1", "r1"));
    EXPECT_TRUE(Arrivals("c1", true).front().to.empty());
}

TEST_F(DeliveryLinkTest, AConfirmedMessageIsReportedOnceAndNotSentAgain) {
    StartWithUdp();
    m_service.ConfirmDeliveries(true);
    const auto subscription = std::make_shared<RecordingSocketSubscription>();
    ASSERT_TRUE(Send("c1", "r1", subscription));
    AdvanceBy(20);
    ASSERT_TRUE(subscription->WaitUntil([&] { return subscription->Delivered() == 1; }));
    AdvanceBy(30001);
    AdvanceBy(20);
    EXPECT_EQ(Arrived("c1"), 1u);
    EXPECT_EQ(subscription->Delivered(), 1);
    EXPECT_TRUE(subscription->SendFailures().empty());
}

// Only a confirmation of the message's own request id, or a reply on its connection id, confirms it.
TEST_F(DeliveryLinkTest, AConfirmationWithAnotherRequestIdLeavesTheMessage) {
    StartWithUdp();
    const auto subscription = std::make_shared<RecordingSocketSubscription>();
    ASSERT_TRUE(Send("c1", "r1", subscription));
    AdvanceBy(20);
    ASSERT_TRUE(ArrivedExactly("c1", 1));
    std::string others;
    for (const auto& [cid, rid] : {std::pair{"c1", "r2"}, {"c1", "R1"}, {"C1", "r1"}, {"c2", "r1"}, {"c1", ""}}) {
        others += test::ConfirmEnvelope(cid, rid);
    }
    Handle(others);
    EXPECT_EQ(subscription->Delivered(), 0);
    AdvanceBy(2000);
    EXPECT_TRUE(ArrivedExactly("c1", 2));

    Handle(test::ConfirmEnvelope("c1", "r1"));
    EXPECT_EQ(subscription->Delivered(), 1);
    AdvanceBy(2000);
    AdvanceBy(30000);
    EXPECT_EQ(Arrived("c1"), 2u);
    EXPECT_TRUE(subscription->SendFailures().empty());
}

// The same command sent again, its ids in any letter case, is handed on once; the link confirms every copy, so
// that the sender stops. After 30 s the pair is forgotten.
TEST_F(DeliveryLinkTest, ARepeatedCommandIsHandedOnOnceWithinThirtySeconds) {
    ASSERT_TRUE(StartLink());
    const auto command = [&](const std::string& cid, const std::string& rid) {
        return test::JsonEnvelope(R"({"command":"repeated"})", cid, rid, "bob");
    };
    const auto confirmations = [&] {
        const auto received = m_service.Received();
        return std::count_if(received.begin(), received.end(), [](const auto& message) {
            return message.contentType == "confirm" && !message.cid.starts_with("barrier");
        });
    };
    Handle(command("AbC", "DeadBeef") + command("AbC", "DeadBeef"));
    Handle(command("abc", "deadbeef"));
    Handle(command("ABC", "DEADBEEF"));
    EXPECT_EQ(Commands("repeated"), 1u);
    EXPECT_TRUE(m_service.WaitUntil([&] { return confirmations() == 4; }));

    Handle(command("abc", "other"));
    EXPECT_EQ(Commands("repeated"), 2u);

    // The first pair was entered when the clock read what it reads now; the filter is pruned after the cycle's
    // datagrams.
    AdvanceBy(30000);
    Handle(command("abc", "DEADBEEF"));
    EXPECT_EQ(Commands("repeated"), 2u);
    m_clock->Advance(1);
    CycleNow();
    Handle(command("abc", "DEADBEEF"));
    EXPECT_EQ(Commands("repeated"), 3u);
}

// A confirmation goes back to the datagram's source unless the subscription knows the sender's location: never to
// the address its route names, which nothing has checked yet, nor to a name, which the receiving thread does not
// resolve.
TEST_F(DeliveryLinkTest, AConfirmationGoesToTheSourceAndNotToAForeignRoute) {
    plat::ScopedAddressResolver resolver;
    resolver.Add("peer.example", "127.0.0.1");
    test::LocalSupernode peer;
    const std::string port = std::to_string(ntohs(peer.UdpAddress().sin_port));
    ASSERT_TRUE(StartLink());

    m_service.SendDatagram(test::JsonEnvelope("{}", "c1", "r1", " bob ", "UDP 127.0.0.1:" + port), LinkAddress());
    ASSERT_TRUE(m_subscription.WaitUntil([&] { return m_subscription.Commands().size() == 1; }));
    ASSERT_TRUE(m_clock->WaitUntilIdle());
    ASSERT_TRUE(m_service.WaitUntil([&] { return m_service.Count("confirm") == 1; }));
    const auto confirmation = m_service.Received().back();
    EXPECT_EQ(confirmation.cid, "c1");
    EXPECT_EQ(confirmation.rid, "r1");
    EXPECT_EQ(confirmation.bytes, "MB\nct:confirm\ncid:c1\nrid:r1\ncl:0\n\n");
    EXPECT_EQ(ntohs(confirmation.source.sin_port), m_link->GetUdpPort());
    ASSERT_EQ(m_subscription.PeerLocations().size(), 1u);
    EXPECT_EQ(m_subscription.PeerLocations()[0].first, "bob");

    Handle(test::JsonEnvelope("{}", "c2", "r2", "bob", "UDP peer.example:" + port) +
           test::JsonEnvelope("{}", "c3", "r3", "bob"));
    // The closing command was confirmed to the service too.
    ASSERT_TRUE(m_service.WaitUntil([&] { return m_service.Count("confirm") == 4; }));
    EXPECT_EQ(peer.Count("confirm"), 0u);
    EXPECT_TRUE(resolver.Requests().empty());
}

// The pipe needs no confirmation from the link: the supernode already has the envelope.
TEST_F(DeliveryLinkTest, ACommandOverThePipeIsNotConfirmedByDatagram) {
    ASSERT_TRUE(StartLink());
    ConnectPipe();
    ASSERT_TRUE(m_service.SendOnPipe(test::JsonEnvelope(R"({"command":"piped"})", "c1", "r1", "bob")));
    ASSERT_TRUE(CycleUntil([&] { return Commands("piped") == 1; }));
    CycleNow();
    EXPECT_TRUE(m_service.WaitUntil([&] { return m_service.Count("confirm") == 1; }));
    EXPECT_EQ(m_service.Received().back().cid, "barrier1");
}

// A stop keeps the messages and their subscriptions, held weakly: a message made before it is confirmed after the
// next start, and one whose subscription went away meanwhile ends without telling anybody.
TEST_F(DeliveryLinkTest, MessagesOutliveAStopAndTheirSubscriptionsDoNot) {
    StartWithUdp();
    const auto kept = std::make_shared<RecordingSocketSubscription>();
    auto released = std::make_shared<RecordingSocketSubscription>();
    ASSERT_TRUE(Send("kept", "r1", kept, 30000));
    ASSERT_TRUE(Send("released", "r2", released, 30000));
    AdvanceBy(20);
    ASSERT_TRUE(ArrivedExactly("kept", 1));
    ASSERT_TRUE(ArrivedExactly("released", 1));
    ASSERT_TRUE(m_link->Stop());
    const std::weak_ptr<RecordingSocketSubscription> watched = released;
    released.reset();
    EXPECT_TRUE(watched.expired());

    ASSERT_TRUE(StartLink());
    AdvanceBy(2000);
    ASSERT_TRUE(ArrivedExactly("kept", 2));
    // A reply confirms the message and waits in the wait that sending made.
    Handle(test::JsonEnvelope(R"({"status":"success"})", "kept", "x1", "bob"));
    EXPECT_EQ(kept->Delivered(), 1);
    const auto reader = std::make_shared<RecordingSocketSubscription>();
    ASSERT_TRUE(m_link->WaitForReply("kept", reader, 10000));
    EXPECT_EQ(reader->Packets().size(), 1u);
    AdvanceBy(30001);
    EXPECT_TRUE(kept->SendFailures().empty());
    EXPECT_TRUE(ArrivedExactly("released", 2));
}

// A stop forgets the commands seen: after the next start the same command is handed on again.
TEST_F(DeliveryLinkTest, AStopForgetsTheCommandsSeen) {
    ASSERT_TRUE(StartLink());
    const std::string command = test::JsonEnvelope(R"({"command":"again"})", "c1", "r1", "bob");
    Handle(command);
    Handle(command);
    EXPECT_EQ(Commands("again"), 1u);
    ASSERT_TRUE(m_link->Stop());
    ASSERT_TRUE(StartLink());
    Handle(command);
    EXPECT_EQ(Commands("again"), 2u);
}

// Lost, repeated and reordered messages on the way to the service: every message is resent until it is confirmed,
// and is reported delivered once. Each round runs one cycle of resends, waits until the service has taken all of
// them and then confirms, in one datagram, every copy that got through, so that the rounds are the same in every
// run.
TEST_F(DeliveryLinkTest, MessagesThroughAFaultyLinkAreDeliveredOnce) {
    SocketServerStart start = Parameters();
    start.relayPeriod = 600000;
    StartWithUdp(start);
    test::FaultyLink& incoming = m_service.Incoming();
    incoming.SetPlan({.lossPercent = 40, .duplicatePercent = 30, .maxLossBurst = 2, .reorder = true, .seed = 7});

    const auto cid = [](std::size_t i) { return fmt::format("m{}", i); };
    std::vector<std::shared_ptr<RecordingSocketSubscription>> subscriptions;
    for (std::size_t i = 0; i < 5; ++i) {
        subscriptions.push_back(std::make_shared<RecordingSocketSubscription>());
        ASSERT_TRUE(Send(cid(i), fmt::format("r{}", i), subscriptions.back(), 30000));
    }
    const auto pending = [&] {
        return static_cast<unsigned>(
            std::count_if(subscriptions.begin(), subscriptions.end(),
                          [](const auto& subscription) { return subscription->Delivered() == 0; }));
    };
    unsigned sent = incoming.Seen();
    std::size_t confirmed = 0;
    for (int round = 0; round < 14 && pending() > 0; ++round) {
        sent += pending();
        AdvanceBy(round == 0 ? 20 : 2000);
        ASSERT_TRUE(test::Eventually([&] { return incoming.Handled() == sent; })) << round;
        auto received = m_service.Received();
        std::erase_if(received, [](const auto& message) { return message.contentType != "json"; });
        std::string confirmations;
        for (; confirmed < received.size(); ++confirmed) {
            confirmations += test::ConfirmEnvelope(received[confirmed].cid, received[confirmed].rid);
        }
        Handle(confirmations);
        // The link confirmed the closing command too.
        ++sent;
        for (std::size_t i = 0; i < subscriptions.size(); ++i) {
            EXPECT_EQ(subscriptions[i]->Delivered(), Arrived(cid(i)) > 0 ? 1 : 0) << round;
        }
    }
    EXPECT_GT(incoming.Lost(), 0u);
    EXPECT_GT(confirmed, subscriptions.size());
    AdvanceBy(30001);
    AdvanceBy(20);
    for (std::size_t i = 0; i < subscriptions.size(); ++i) {
        EXPECT_EQ(subscriptions[i]->Delivered(), 1) << i;
        EXPECT_TRUE(subscriptions[i]->SendFailures().empty()) << i;
    }
}

// Commands sent three times each, some copies with their ids in upper case, through a link that loses, repeats and
// reorders them: each is handed on once.
TEST_F(DeliveryLinkTest, CommandsThroughAFaultyLinkAreHandedOnOnce) {
    ASSERT_TRUE(StartLink());
    m_service.Outgoing().SetPlan(
        {.lossPercent = 40, .duplicatePercent = 30, .maxLossBurst = 2, .reorder = true, .seed = 5});
    constexpr int kCommands = 8;
    const auto command = [](int n, bool upper) {
        const std::string id = (upper ? "F" : "f") + std::to_string(n);
        return test::JsonEnvelope(R"({"command":"faulty","n":)" + std::to_string(n) + "}", id, "rid-" + id.substr(1),
                                  "bob");
    };
    for (int n = 0; n <= kCommands; ++n) {
        // The last command ends the series: of its six copies at least two get through, and the first of those
        // releases any copy held back before it.
        for (int copy = 0; copy < (n == kCommands ? 6 : 3); ++copy) {
            m_service.SendDatagram(command(n, copy == 1), LinkAddress());
        }
    }
    const auto handedOn = [&](int n) {
        const auto commands = m_subscription.Commands();
        return std::count_if(commands.begin(), commands.end(), [&](const auto& c) { return c.value["n"] == n; });
    };
    // The datagrams come in bursts: the wait moves the clock.
    ASSERT_TRUE(WaitForLink([&] {
        for (int n = 0; n <= kCommands; ++n) {
            if (handedOn(n) == 0) {
                return false;
            }
        }
        return true;
    }));
    EXPECT_GT(m_service.Outgoing().Lost(), 0u);
    for (int n = 0; n <= kCommands; ++n) {
        EXPECT_EQ(handedOn(n), 1) << n;
    }
}

}  // namespace
