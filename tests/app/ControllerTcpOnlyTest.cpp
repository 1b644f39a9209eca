#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "net/CDispatcher.h"
#include "tests/app/ServiceControllerFixture.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/service/ServiceEnvelopes.h"
#include "tests/support/service/ServiceMessage.h"

namespace test {
namespace {

constexpr int kBusy = 3;

// Alice signed in with the supernode's own datagram address as her relay, which never echoes: the link gives
// datagrams up and goes on over the pipe.
class ControllerTcpOnlyTest : public ServiceControllerFixture {
protected:
    ControllerTcpOnlyTest() {
        SupernodeCommands::SubscribeAnswer answer;
        answer.locations = std::vector<std::string>{UdpLocationOf(m_service->SupernodeUdpAddress()).text + " 30"};
        m_service->Commands().SetSubscribeAnswer(answer);
        m_service->Supernode().EchoRelay(false);
        EXPECT_TRUE(SignInAs(L"alice", "a"));
    }

    // The requests of `command` that the supernode received, in order; a resend of one (while the clock ran ahead
    // of its reply on the loopback) counts once.
    std::vector<ServiceMessage> Requests(const std::string& command) const {
        std::vector<ServiceMessage> requests;
        for (const ServiceMessage& message : m_service->Supernode().Received()) {
            const bool resent = std::any_of(requests.begin(), requests.end(), [&](const ServiceMessage& earlier) {
                return earlier.cid == message.cid && earlier.rid == message.rid;
            });
            if (!message.raw && CommandOf(message) == command && !resent) {
                requests.push_back(message);
            }
        }
        return requests;
    }
};

TEST_F(ControllerTcpOnlyTest, TheSwitchToTcpTellsTheSupernodeOnceAndLaterStatusesGoOnThePipe) {
    ASSERT_EQ(State(), SessionState::SignedIn);
    // The relay's keep-alive goes unanswered five times, 5 s apart, before the link gives datagrams up.
    ASSERT_TRUE(RunFor(*m_clock, 15000));
    ASSERT_EQ(Logged(L"Relay is unreliable"), 0u);
    const std::size_t signInStatuses = Requests("status_update").size();
    EXPECT_TRUE(Requests("disable_udp").empty());
    ASSERT_TRUE(RunUntilState([this] { return Logged(L"Relay is unreliable") == 1; }));
    ASSERT_TRUE(RunUntilState([this] { return Requests("disable_udp").size() == 1; }));
    ASSERT_TRUE(RunFor(*m_clock, 30000));
    EXPECT_EQ(Requests("disable_udp").size(), 1u);
    EXPECT_FALSE(m_controller->GetSocketDispatcher()->IsUdpReliable());
    const auto statuses = Requests("status_update");
    ASSERT_EQ(statuses.size(), signInStatuses + 1) << "the switch sends the own status once";
    EXPECT_TRUE(statuses.back().viaPipe);

    m_controller->SetStatus(CStatusRecord{L"", kBusy}, true, true);
    ASSERT_TRUE(RunUntilState([&] { return Requests("status_update").size() == statuses.size() + 1; }));
    const ServiceMessage busy = Requests("status_update").back();
    EXPECT_TRUE(busy.viaPipe);
    EXPECT_EQ(BodyOf(busy)["status"].asString(), "busy");
    EXPECT_EQ(State(), SessionState::SignedIn);
}

}  // namespace
}  // namespace test
