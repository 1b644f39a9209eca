#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "foundation/Clocks.h"
#include "net/CDispatcher.h"
#include "net/CNetworkDispatcher.h"
#include "net/CTcpConnectionWin32.h"
#include "platform/kernel/VirtualClock.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/RecordingSubscription.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/service/LocalSupernode.h"
#include "tests/support/service/ServiceEnvelopes.h"

namespace Crypt {
class CRsa;
}

namespace test {

constexpr std::uint32_t kLoopbackHostOrder = INADDR_LOOPBACK;

// The supernode link against the local supernode on loopback, on virtual time. The clock moves only once every
// thread of the link is idle, so that a step of the clock runs exactly one cycle of each thread it wakes. A thread
// that finds one of the link's locks taken also pauses on the clock before it tries again, so whatever waits for
// the link's threads in real time lets the clock run meanwhile.
class LinkTest : public ::testing::Test {
protected:
    // The receiving thread's cycle while it polls.
    static constexpr std::uint64_t kCycleMs = 20;

    LinkTest() { m_link->SetNetworkName("network"); }
    ~LinkTest() override { StopLink(); }

    SocketServerStart Parameters() {
        SocketServerStart start;
        start.userName = "alice";
        start.subscription = &m_subscription;
        start.bindAddress = kLoopbackHostOrder;
        start.relayToken = "1234";
        return start;
    }

    // Starts the link and lets its threads reach their first wait.
    bool StartLink(const SocketServerStart& start) {
        const bool started = m_link->Start(start);
        EXPECT_TRUE(m_clock->WaitUntilIdle());
        return started;
    }
    bool StartLink() { return StartLink(Parameters()); }

    // Moves the clock by `ms` in one step and waits until the threads it woke have run their cycle and wait again.
    void AdvanceBy(std::uint64_t ms) { ASSERT_TRUE(AdvanceWhenIdle(*m_clock, ms)); }
    // Runs cycles until `done` holds, up to `maxMs`: the clock moves to the next deadline, but never by more than a
    // cycle of 20 ms, and the peers outside the layer (the local service, the loopback servers), which answer in real
    // time, have a moment before each move. A link with nothing due sleeps without a deadline: the clock alone would
    // leap past their answers.
    bool CycleUntil(const std::function<bool()>& done, std::uint64_t maxMs = 60000) {
        const std::uint64_t end = Now() + maxMs;
        for (;;) {
            if (!m_clock->WaitUntilIdle() || done() || Now() >= end) {
                return done();
            }
            if (Eventually(done, 1)) {
                continue;
            }
            const std::uint64_t now = Now();
            m_clock->Advance(std::clamp(m_clock->NextDeadline(), now + 1, std::min(now + kCycleMs, end)) - now);
        }
    }
    // Waits in real time, up to 10 s, until `done` holds, with the clock running no faster than real time: a link
    // thread that paused on the clock goes on, and no time-out of the link passes sooner than it would for real.
    bool WaitForLink(const std::function<bool()>& done) {
        return Eventually([&] {
            if (done()) {
                return true;
            }
            m_clock->Advance(1);
            return false;
        });
    }
    // Stops a link, with the clock running meanwhile for its threads' last pauses and the stop's waits for them.
    void StopLink() { StopLink(*m_link); }
    void StopLink(CDispatcher& link) {
        auto stopped = std::async(std::launch::async, [&link] { return link.Stop(); });
        while (stopped.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
            m_clock->Advance(1);
        }
    }

    std::uint64_t Now() { return m_clock->TickMs(); }
    std::size_t Logged(const std::wstring& text) { return m_client.Log().Count(text); }

    // The link's address on loopback, where the service sends its datagrams.
    sockaddr_in LinkAddress() {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(kLoopbackHostOrder);
        address.sin_port = htons(m_link->GetUdpPort());
        return address;
    }

    // Connects a pipe to the service and hands it to the link with `initial` bytes.
    std::shared_ptr<CTcpConnectionWin32> ConnectPipe(const std::string& initial = {}) {
        auto connection = std::make_shared<CTcpConnectionWin32>(&m_client, false);
        const CNetworkLocation location = TcpLocationOf(m_service.TcpAddress(), 0);
        EXPECT_EQ(connection->Connect(&location), ConnectionResult::Success);
        EXPECT_TRUE(m_service.WaitForPipe());
        m_link->SetPipe(connection, initial.empty() ? nullptr : BytesOf(initial));
        return connection;
    }

    // Starts the link for requests to peers the service plays: UDP usable, the relay's keep-alive paused, the pipe
    // connected.
    void StartForPeers() {
        ASSERT_TRUE(StartLink());
        MakeUdpReliable();
        m_link->PauseRelayKeepAlive();
        ConnectPipe();
    }
    // Answers the client's identity and link as a signed-in alice's, with `runner` as her job runner.
    void AnswerAsAlice(const std::shared_ptr<CNetworkDispatcher>& runner, std::shared_ptr<Crypt::CRsa> key) {
        m_client.SetResult("GetUsername", std::string("alice"));
        m_client.SetResult("GetNetworkName", std::string("network"));
        m_client.SetResult("GetRsa", std::move(key));
        m_client.SetResult("GetSocketDispatcher", m_link);
        m_client.SetResult("GetDispatcher", runner);
    }

    // Makes UDP usable: the relay, at the service's address, echoes a keep-alive, which goes out in the next cycle.
    void MakeUdpReliable() {
        m_link->RestartRlKeepAlive(m_service.UdpLocation());
        AdvanceBy(kCycleMs);
        EXPECT_TRUE(WaitForLink([&] { return m_link->IsUdpReliable(); }));
    }

    static SharedBytes BytesOf(const std::string& text) {
        return MakeSharedBytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    }

    plat::ScopedVirtualClock m_clock;
    RecordingClient m_client;
    LocalSupernode m_service;
    RecordingSubscription m_subscription;
    std::shared_ptr<CDispatcher> m_link = std::make_shared<CDispatcher>(&m_client);
};

}  // namespace test
