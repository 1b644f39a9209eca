#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/net/LinkTestSupport.h"
#include "tests/net/RecordingSocketSubscription.h"

namespace test {

// The supernode link sending messages to the local supernode and receiving commands and replies from it. The
// service confirms nothing unless a test asks it to, so that every resend can be counted.
class DeliveryLinkTest : public LinkTest {
protected:
    // Starts the link and makes UDP usable.
    void StartWithUdp() {
        m_service.ConfirmDeliveries(false);
        ASSERT_TRUE(StartLink());
        MakeUdpReliable();
    }

    // The envelope of a message of the link's user.
    static std::string Message(const std::string& id, const std::string& replyId) {
        return JsonEnvelope(R"({"command":"message"})", id, replyId, "alice");
    }

    // Hands the link a message for `locations`, by default the service's datagram socket.
    bool Send(const std::string& id, const std::string& replyId,
              const std::shared_ptr<CSocketSubscription>& subscription, std::uint32_t timeoutMs = 0,
              std::vector<CNetworkLocation> locations = {}) {
        if (locations.empty()) {
            locations.push_back(m_service.UdpLocation());
        }
        const std::string message = Message(id, replyId);
        return m_link->SendTo(id, replyId, locations.data(), locations.size(), BytesOf(message), message.size(),
                              subscription, true, timeoutMs);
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

    // Sends the link a command named `name` by datagram, with `id` as both of its ids.
    void SendCommand(const std::string& name, const std::string& id) {
        m_service.SendDatagram(JsonEnvelope(R"({"command":")" + name + R"("})", id, id, "supernode"), LinkAddress());
    }
    std::size_t Commands(const std::string& name) {
        const auto commands = m_subscription.Commands();
        return static_cast<std::size_t>(std::count_if(commands.begin(), commands.end(), [&](const auto& command) {
            return command.value["command"].asString() == name;
        }));
    }
    // Commands are handled one after the other, so once this one was handed on, everything the service sent
    // before it by datagram was handled too. Each barrier has ids of its own, so that none is taken for a repeat.
    void Barrier() {
        const std::size_t count = ++m_barriers;
        SendCommand("barrier", "barrier" + std::to_string(count));
        ASSERT_TRUE(m_subscription.WaitUntil([&] { return Commands("barrier") >= count; }));
    }
    // Runs a cycle of the receiving thread at the present time, woken by a command, and waits until it is over:
    // a step of the clock shorter than the thread's wait of 20 ms wakes nobody.
    void CycleNow() {
        Barrier();
        ASSERT_TRUE(m_clock->WaitForSleepers(2));
    }

private:
    std::size_t m_barriers = 0;
};

}  // namespace test
