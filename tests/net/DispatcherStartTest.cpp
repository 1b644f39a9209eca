#include <gtest/gtest.h>

#include <regex>

#include "platform/kernel/Sync.h"
#include "tests/net/LinkPipeTestSupport.h"
#include "tests/net/TestDatagramSocket.h"

namespace {

using test::LinkTest;
using test::TestDatagramSocket;

TEST_F(LinkTest, CommandsArriveByDatagram) {
    ASSERT_TRUE(StartLink());
    m_service.SendDatagram(test::JsonEnvelope(R"({"command":"ping"})", "c1", "r1", "bob"), LinkAddress());
    ASSERT_TRUE(m_subscription.WaitUntil([&] { return m_subscription.Commands().size() == 1; }));
    EXPECT_EQ(m_subscription.Commands()[0].value["command"].asString(), "ping");
    EXPECT_TRUE(Logged(L"Client UDP port "));
}

TEST_F(LinkTest, AStartNeedsAUserNameAndASubscription) {
    SocketServerStart withoutName = Parameters();
    withoutName.userName.clear();
    SocketServerStart withoutSubscription = Parameters();
    withoutSubscription.subscription = nullptr;
    EXPECT_FALSE(m_link->Start(withoutName));
    EXPECT_FALSE(m_link->Start(withoutSubscription));
    EXPECT_TRUE(m_client.Log().Entries().empty());
    EXPECT_EQ(m_clock->Sleepers(), 0u);
}

TEST_F(LinkTest, ASecondStartIsRefused) {
    ASSERT_TRUE(StartLink());
    EXPECT_FALSE(m_link->Start(Parameters()));
    EXPECT_EQ(Logged(L"Dispatcher already started"), 1u);
}

// Another socket holding the port, even one that allows address reuse, sends the link to a port of the system's
// choice rather than sharing the port and its arrivals.
TEST_F(LinkTest, ATakenPortFallsBackToOneOfTheSystemsChoice) {
    const TestDatagramSocket holder(0, true);
    const std::uint16_t taken = ntohs(holder.address.sin_port);
    SocketServerStart start = Parameters();
    start.udpPort = taken;
    EXPECT_EQ(m_link->GetUdpPort(), 0u);
    ASSERT_TRUE(StartLink(start));
    const std::uint16_t bound = m_link->GetUdpPort();
    EXPECT_NE(bound, taken);
    EXPECT_NE(bound, 0u);
    const CNetworkLocation local = m_link->GetLocalUdpAddress();
    EXPECT_TRUE(local.text.empty());
    EXPECT_EQ(ntohs(local.address.sin_port), bound);
    EXPECT_EQ(ntohl(local.address.sin_addr.s_addr), INADDR_LOOPBACK);

    m_service.SendDatagram(test::JsonEnvelope("{}", "c1", "r1"), LinkAddress());
    EXPECT_TRUE(m_subscription.WaitUntil([&] { return m_subscription.Commands().size() == 1; }));
}

TEST_F(LinkTest, AFreePortIsTaken) {
    std::uint16_t port = 0;
    {
        const TestDatagramSocket probe;
        port = ntohs(probe.address.sin_port);
    }
    SocketServerStart start = Parameters();
    start.udpPort = port;
    ASSERT_TRUE(StartLink(start));
    EXPECT_EQ(m_link->GetUdpPort(), port);
}

// A socket that cannot be bound fails the start after the accepting thread's pause of a second; the receiving
// thread runs anyway and the link stops as usual.
TEST_F(LinkTest, AnAcceptingThreadThatCannotBindFailsTheStart) {
    SocketServerStart start = Parameters();
    start.bindAddress = 0xC0000201;  // 192.0.2.1: documentation only, never a local address
    auto started = test::CallOnLayerThread([&] { return m_link->Start(start); });
    EXPECT_TRUE(test::HoldsOnlyAfter(
        *m_clock, [&] { return test::IsReady(started); }, 1000));
    EXPECT_FALSE(started.get());
    EXPECT_EQ(Logged(L"Accepting thread start failure 0x2741"), 1u);
    EXPECT_EQ(Logged(L"Failed to setup dgram socket"), 1u);
    // Only the receiving thread runs.
    EXPECT_TRUE(m_clock->WaitUntilIdle());
    EXPECT_TRUE(m_link->Stop());
    EXPECT_TRUE(m_link->Start(Parameters()));
}

// The accepting thread that fails to wait for its socket says so and keeps receiving.
class FailingWaitDispatcher : public CDispatcher {
public:
    using CDispatcher::CDispatcher;

protected:
    plat::DWORD WaitForDatagrams(plat::HANDLE event, plat::DWORD milliseconds) override {
        if (m_failures.fetch_sub(1) > 0) {
            plat::SetLastError(plat::ERROR_INVALID_HANDLE);
            return plat::WAIT_FAILED;
        }
        return CDispatcher::WaitForDatagrams(event, milliseconds);
    }

private:
    std::atomic<int> m_failures = 1;
};

TEST_F(LinkTest, AFailedWaitIsLoggedAndReceivingGoesOn) {
    m_link = std::make_shared<FailingWaitDispatcher>(&m_client);
    m_link->SetNetworkName("network");
    ASSERT_TRUE(StartLink());
    AdvanceBy(20);
    EXPECT_EQ(Logged(L"AccThread: recv wait error #6"), 1u);
    m_service.SendDatagram(test::JsonEnvelope("{}", "c1", "r1"), LinkAddress());
    EXPECT_TRUE(m_subscription.WaitUntil([&] { return m_subscription.Commands().size() == 1; }));
}

TEST_F(LinkTest, TheLinkStartsAgainAfterAStop) {
    ASSERT_TRUE(StartLink());
    EXPECT_TRUE(m_link->IsReceiving());
    EXPECT_TRUE(m_link->Stop());
    EXPECT_TRUE(m_link->Stop());
    EXPECT_EQ(m_clock->Sleepers(), 0u);
    m_clock->Advance(10000);
    EXPECT_TRUE(m_link->IsReceiving());
    m_clock->Advance(1);
    EXPECT_FALSE(m_link->IsReceiving());

    ASSERT_TRUE(StartLink());
    EXPECT_TRUE(m_link->IsReceiving());
    m_service.SendDatagram(test::JsonEnvelope("{}", "c1", "r1"), LinkAddress());
    EXPECT_TRUE(m_subscription.WaitUntil([&] { return m_subscription.Commands().size() == 1; }));
}

// The link whose subscription blocks in every command until the test releases it.
class LinkBlockedHandlerTest : public test::LinkPipeTest {
protected:
    LinkBlockedHandlerTest() {
        m_subscription.SetCommandHandler([this](const auto&) { plat::WaitForSingleObject(m_release, plat::INFINITE); });
    }
    // The link stops before the subscriptions it calls go.
    ~LinkBlockedHandlerTest() override {
        Release();
        StopLink();
        plat::CloseHandle(m_release);
    }

    // Lets the handler return, and waits until the thread that called it no longer holds the link, which it does
    // while it delivers a command.
    void Release() {
        plat::SetEvent(m_release);
        EXPECT_TRUE(test::Eventually([&] { return m_link.use_count() == 1; }));
    }

    plat::HANDLE m_release = plat::CreateEvent(true, false);
    // The subscription of the run after the stop.
    test::RecordingSubscription m_next;
};

// A receiving thread that stays in a handler past the stop's wait for it: the stop gives up and says so, the link
// starts again, and the old thread, once its handler returns, leaves the new run alone. It delivers nothing more,
// not even the command that followed in its own read, and the half envelope that the new run holds stays whole.
TEST_F(LinkBlockedHandlerTest, AThreadThatOutlivesItsStopLeavesTheNextRunAlone) {
    ASSERT_TRUE(StartLink());
    AttachPipe();
    ASSERT_TRUE(m_service.SendOnPipe(test::JsonEnvelope(R"({"n":1})", "c1", "r1") +
                                     test::JsonEnvelope(R"({"n":2})", "c2", "r2")));
    ASSERT_TRUE(PipeReadable());
    AdvanceBy(kCycleMs);
    // The subscription records a command before its handler runs, and signals the change only after it.
    ASSERT_TRUE(test::Eventually([&] { return m_subscription.Commands().size() == 1; }));

    const std::uint64_t stopAt = Now();
    auto stopped = test::CallOnLayerThread([&] { return m_link->Stop(); });
    ASSERT_TRUE(test::RunUntilReturned(*m_clock, stopped));
    EXPECT_GE(Now() - stopAt, 5000u);
    EXPECT_EQ(Logged(L"Dispatcher stop gave up waiting for the receiving thread after 5000 ms"), 1u);

    SocketServerStart start = Parameters();
    start.subscription = &m_next;
    ASSERT_TRUE(StartLink(start));
    const std::string command = test::JsonEnvelope(R"({"n":3})", "c3", "r3");
    m_link->SetPipe(m_pipe, BytesOf(command.substr(0, 20)));
    AdvanceBy(kCycleMs);
    Release();

    ServiceSays(command.substr(20));
    ASSERT_TRUE(m_next.WaitUntil([&] { return m_next.Commands().size() == 1; }));
    EXPECT_EQ(m_next.Commands()[0].value["n"].asInt(), 3);
    ASSERT_EQ(m_subscription.Commands().size(), 1u);
    EXPECT_EQ(m_subscription.Commands()[0].value["n"].asInt(), 1);
}

TEST_F(LinkTest, RequestIdsAreFreshGuidsInLowerCaseHex) {
    const std::string first = m_link->NewRequestId();
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9a-f]{32}"))) << first;
    EXPECT_NE(m_link->NewRequestId(), first);
}

}  // namespace
