#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "tests/net/DeliveryLinkTest.h"
#include "tests/net/LinkPipeTestSupport.h"

namespace {

using test::DeliveryLinkTest;
using test::LinkPipeTest;
using test::RecordingSocketSubscription;

// With nothing due (no keep-alive, no message, no reply awaited) neither thread of the link waits with a deadline:
// ten minutes pass without a cycle, and the link still counts as receiving.
TEST_F(LinkPipeTest, AnIdleLinkWaitsWithoutADeadline) {
    ASSERT_TRUE(StartLink());
    AttachPipe();
    ASSERT_TRUE(m_clock->WaitUntilIdle());
    EXPECT_EQ(m_clock->Sleepers(), 0u);
    ASSERT_TRUE(test::RunFor(*m_clock, 600000));
    EXPECT_EQ(m_clock->Sleepers(), 0u);
    EXPECT_TRUE(m_link->IsReceiving());
}

// A command that reaches an idle link, by datagram or on the pipe, is handed on while the clock stands still: the
// link does not wait for a period to end.
TEST_F(LinkPipeTest, WhatReachesAnIdleLinkIsServedAtOnce) {
    ASSERT_TRUE(StartLink());
    AttachPipe();
    const std::function<void(const std::string&)> senders[] = {
        [&](const std::string& envelope) { m_service.SendDatagram(envelope, LinkAddress()); },
        [&](const std::string& envelope) { ASSERT_TRUE(m_service.SendOnPipe(envelope)); },
    };
    const std::uint64_t start = Now();
    for (std::size_t sent = 1; sent <= std::size(senders); ++sent) {
        SCOPED_TRACE(sent);
        ASSERT_TRUE(m_clock->WaitUntilIdle());
        std::string id = "c";
        id += std::to_string(sent);
        senders[sent - 1](test::JsonEnvelope(R"({"command":"ping"})", id, id, "bob"));
        ASSERT_TRUE(m_subscription.WaitUntil([&] { return m_subscription.Commands().size() == sent; }));
    }
    EXPECT_EQ(Now(), start);
}

// A stop wakes both waiting threads at once: it returns with the clock standing still.
TEST_F(LinkPipeTest, AStopEndsAnIdleLinkAtOnce) {
    ASSERT_TRUE(StartLink());
    AttachPipe();
    ASSERT_TRUE(m_clock->WaitUntilIdle());
    const std::uint64_t start = Now();
    auto stopped = test::CallOnLayerThread([&] { return m_link->Stop(); });
    ASSERT_TRUE(test::Eventually([&] { return stopped.IsReady(); }));
    EXPECT_TRUE(stopped.get());
    EXPECT_EQ(Now(), start);
}

struct KeepAliveCase {
    const char* name;
    void (CDispatcher::*restart)(const CNetworkLocation&);
    std::uint64_t periodMs;
    // Logged for each keep-alive sent, and for each answer.
    const wchar_t* sent;
    const wchar_t* answered;
    // The answer comes on the pipe, where the cycles read it while it is awaited, or by datagram, which is served at
    // once, the clock standing still.
    bool answeredOnPipe;
};

class LinkIdleKeepAliveTest : public LinkPipeTest, public ::testing::WithParamInterface<KeepAliveCase> {};

// An answered keep-alive leaves the link asleep until the next one is due a period later, and that one goes at
// exactly its time.
TEST_P(LinkIdleKeepAliveTest, TheNextKeepAliveGoesAPeriodAfterTheAnswerWhileTheLinkSleeps) {
    const KeepAliveCase& keepAlive = GetParam();
    ASSERT_TRUE(StartLink());
    AttachPipe();
    (m_link.get()->*keepAlive.restart)(m_service.UdpLocation());
    AdvanceBy(kCycleMs);
    ASSERT_EQ(Logged(keepAlive.sent), 1u);
    const auto answered = [&] { return Logged(keepAlive.answered) == 1; };
    if (keepAlive.answeredOnPipe) {
        ASSERT_TRUE(CycleUntil(answered));
    } else {
        ASSERT_TRUE(test::Eventually(answered));
        ASSERT_TRUE(m_clock->WaitUntilIdle());
    }
    EXPECT_EQ(m_clock->NextDeadline(), Now() + keepAlive.periodMs);

    AdvanceBy(keepAlive.periodMs - 1);
    EXPECT_EQ(Logged(keepAlive.sent), 1u);
    AdvanceBy(1);
    EXPECT_EQ(Logged(keepAlive.sent), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, LinkIdleKeepAliveTest,
    ::testing::Values(KeepAliveCase{"Supernode", &CDispatcher::RestartSnKeepAlive, 230000,
                                    L"sending SN keep-alive via pipe", L"***   receiving SN keep-alive", true},
                      KeepAliveCase{"Relay", &CDispatcher::RestartRlKeepAlive, 30000, L"RL keep-alive via udp",
                                    L"***   receiving RL keep-alive", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a pipe the keep-alive goes by datagram; unanswered, the link sleeps until the 20-second wait for the answer
// ends, and reports the supernode then.
TEST_F(LinkPipeTest, AnUnansweredKeepAliveByDatagramIsReportedWhenItsWaitEnds) {
    m_service.AnswerKeepAlives(false);
    ASSERT_TRUE(StartLink());
    // The relay's echo makes UDP usable; it is served at once, the clock standing still, so that the supernode's
    // keep-alive goes in the cycle after it.
    m_link->RestartRlKeepAlive(m_service.UdpLocation());
    AdvanceBy(kCycleMs);
    ASSERT_TRUE(test::Eventually([&] { return m_link->IsUdpReliable(); }));
    ASSERT_TRUE(m_clock->WaitUntilIdle());
    m_link->RestartSnKeepAlive(m_service.UdpLocation());
    AdvanceBy(kCycleMs);
    ASSERT_EQ(Logged(L"sending SN keep-alive via udp"), 1u);
    const std::uint64_t sent = Now();
    EXPECT_EQ(m_clock->NextDeadline(), sent + 20001);

    AdvanceBy(20000);
    EXPECT_EQ(m_subscription.Unresponsive(), 0);
    AdvanceBy(1);
    EXPECT_EQ(m_subscription.Unresponsive(), 1);
}

// Between a message's sends, and until a reply wait ends, the link sleeps to the next of them, and each comes at
// its time: the second send 2 s after the first, the end of a 3-second reply wait, and the message's failure once
// its two sends ran out.
TEST_F(DeliveryLinkTest, ResendsAndExpiriesComeOnTimeWhileTheLinkSleeps) {
    StartWithUdp();
    const auto message = std::make_shared<RecordingSocketSubscription>();
    const auto reply = std::make_shared<RecordingSocketSubscription>();
    const std::uint64_t start = Now();
    ASSERT_TRUE(Send("c1", "r1", message, 5000));
    ASSERT_TRUE(m_link->WaitForReply("w1", reply, 3000));
    CycleNow();
    ASSERT_TRUE(ArrivedExactly("c1", 1));

    struct Due {
        std::uint64_t tick;
        std::function<bool()> happened;
    };
    const Due dues[] = {
        {start + 2000, [&] { return Arrived("c1") == 2; }},
        {start + 3001, [&] { return reply->ReadFailures().size() == 1; }},
        {start + 4000, [&] { return message->SendFailures().size() == 1; }},
    };
    for (const Due& due : dues) {
        SCOPED_TRACE(due.tick - start);
        ASSERT_TRUE(m_clock->WaitUntilIdle());
        EXPECT_EQ(m_clock->NextDeadline(), due.tick);
        AdvanceBy(due.tick - 1 - Now());
        EXPECT_FALSE(due.happened());
        AdvanceBy(1);
        EXPECT_TRUE(test::Eventually(due.happened));
    }
    EXPECT_EQ(Arrived("c1"), 2u);
}

}  // namespace
