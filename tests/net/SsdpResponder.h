#pragma once

#include <netinet/in.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ScopedFd.h"

namespace test {

// The discovery side of a scripted gateway: a thread of its own answers every SSDP search for one of
// `searchTargets` with `location`, the address of the device's description, sent back to the searcher alone. It
// listens on the SSDP group and port, joined on the loopback adapter of the constructing thread's network namespace.
// That must be a private one with multicast routed to its loopback (RunWithMulticastLoopback): the machine's own
// namespace shares port 1900 with other test runs and the group with real devices.
class SsdpResponder {
public:
    SsdpResponder(std::string location, std::vector<std::string> searchTargets);
    ~SsdpResponder();
    SsdpResponder(const SsdpResponder&) = delete;
    SsdpResponder& operator=(const SsdpResponder&) = delete;

    // Whether the group was joined, so that searches reach the responder.
    bool IsListening() const { return m_thread.joinable(); }
    // The search target of every search received, answered or not, in order.
    std::vector<std::string> Searches() const;

private:
    void Run();
    void Answer(const std::string& datagram, const sockaddr_in& searcher);

    const std::string m_location;
    const std::vector<std::string> m_searchTargets;
    ScopedFd m_socket;
    ScopedFd m_stop;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_searches;
    std::thread m_thread;
};

}  // namespace test
