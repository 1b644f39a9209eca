#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/net/RecordingSocketSubscription.h"
#include "tests/support/LinkTestSupport.h"

namespace test {

// The supernode link sending messages to the local supernode and receiving commands and replies from it.
class DeliveryLinkTest : public LinkTest {
protected:
    // Starts the link and makes UDP usable; the service confirms nothing, so that every resend can be counted.
    void StartWithUdp() { StartWithUdp(Parameters()); }
    void StartWithUdp(const SocketServerStart& start) {
        m_service.ConfirmDeliveries(false);
        ASSERT_TRUE(StartLink(start));
        MakeUdpReliable();
        // Every relay keep-alive sent so far was answered and the answer handled: nothing is on its way to the link.
        ASSERT_TRUE(Eventually([&] { return Logged(L"receiving RL keep-alive") == Logged(L"RL keep-alive via udp"); }));
        ASSERT_TRUE(m_clock->WaitUntilIdle());
    }

    // The envelope of a message of the link's user.
    static std::string Message(const std::string& id, const std::string& replyId) {
        return JsonEnvelope(R"({"command":"message"})", id, replyId, "alice");
    }

    // Hands the link a message for `locations`, by default the service's datagram socket, and waits until the link
    // waits again: the send wakes its receiving thread, and a next call of the test that met that thread in a lock
    // would make it pause in its timed lock until the clock moves.
    bool Send(const std::string& id, const std::string& replyId,
              const std::shared_ptr<CSocketSubscription>& subscription, std::uint32_t timeoutMs = 0,
              std::vector<CNetworkLocation> locations = {}) {
        if (locations.empty()) {
            locations.push_back(m_service.UdpLocation());
        }
        const std::string message = Message(id, replyId);
        return m_link->SendTo(id, replyId, locations.data(), locations.size(), BytesOf(message), message.size(),
                              subscription, true, timeoutMs) &&
               m_clock->WaitUntilIdle();
    }

    // The JSON envelopes of `id` that reached the service, over the pipe or by datagram.
    std::vector<ServiceMessage> Arrivals(const std::string& id, bool viaPipe = false) {
        std::vector<ServiceMessage> arrivals;
        for (auto& message : m_service.Received()) {
            if (!message.raw && message.contentType == "json" && message.cid == id && message.viaPipe == viaPipe) {
                arrivals.push_back(std::move(message));
            }
        }
        return arrivals;
    }
    std::size_t Arrived(const std::string& id, bool viaPipe = false) { return Arrivals(id, viaPipe).size(); }
    // Waits for the `count`th arrival of `id`; true when exactly that many arrived.
    bool ArrivedExactly(const std::string& id, std::size_t count, bool viaPipe = false) {
        m_service.WaitUntil([&] { return Arrived(id, viaPipe) >= count; });
        return Arrived(id, viaPipe) == count;
    }

    std::size_t Commands(const std::string& name) {
        const auto commands = m_subscription.Commands();
        return static_cast<std::size_t>(std::count_if(commands.begin(), commands.end(), [&](const auto& command) {
            return command.value["command"].asString() == name;
        }));
    }

    // Sends `envelopes` to the link in one datagram with a command of its own at the end, waits until that command
    // was handed on (the envelopes of a datagram are handled in order, so all of them were handled) and until the
    // link waits again. With no envelopes it runs one cycle at the present time: a step of the clock shorter than
    // the receiving thread's wait of 20 ms wakes nobody.
    //
    // Whatever the tests send to the link goes this way, one datagram at a time while the link waits, and the clock
    // stands still meanwhile, so that the cycle runs at a time the test knows. A datagram that arrived while the
    // receiving thread takes the queue, or a call of the test that met that thread in a lock, would make the thread
    // pause in its timed lock until the clock moves. Each closing command has ids of its own, so that none is taken
    // for a repeat.
    void Handle(const std::string& envelopes = {}) {
        const std::size_t count = ++m_closings;
        const std::string id = "barrier" + std::to_string(count);
        m_service.SendDatagram(envelopes + JsonEnvelope(R"({"command":"barrier"})", id, id, "supernode"),
                               LinkAddress());
        ASSERT_TRUE(m_subscription.WaitUntil([&] { return Commands("barrier") >= count; }));
        ASSERT_TRUE(m_clock->WaitUntilIdle());
    }
    void CycleNow() { Handle(); }

private:
    std::size_t m_closings = 0;
};

}  // namespace test
