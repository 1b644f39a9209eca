/*
 * Answers SSDP searches on the loopback adapter from a background thread. The constructor joins
 * the multicast group and starts the thread only if that worked. Run then waits on the socket and
 * on a stop event at once and hands each datagram to Answer, which records the search target and
 * replies to the searcher if the target is one of its own. The recorded searches are shared with
 * callers under m_mutex.
 */
#include "tests/net/SsdpResponder.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

#include "tests/support/LoopbackHttpServer.h"

namespace test {

namespace {

constexpr const char* kGroup = "239.255.255.250";
constexpr std::uint16_t kSsdpPort = 1900;
constexpr const char* kUuid = "uuid:0c6b2f0e-8d7a-4d55-9a43-5be1f0a3c217";

// A socket on the SSDP port that receives the group's datagrams arriving on loopback; invalid when it cannot.
ScopedFd JoinGroupOnLoopback() {
    ScopedFd socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kSsdpPort);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    ip_mreqn group{};
    ::inet_pton(AF_INET, kGroup, &group.imr_multiaddr);
    group.imr_ifindex = static_cast<int>(::if_nametoindex("lo"));
    // An index of 0 means that "lo" was not found; it has to be refused here, because the kernel
    // would otherwise choose an interface itself.
    if (!socket.IsValid() || ::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        group.imr_ifindex == 0 ||
        ::setsockopt(socket.Get(), IPPROTO_IP, IP_ADD_MEMBERSHIP, &group, sizeof group) != 0) {
        return {};
    }
    return socket;
}

// A root device's answer to a search for `target`.
std::string SearchAnswer(const std::string& target, const std::string& location) {
    return "HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=120\r\nST: " + target + "\r\nUSN: " + kUuid + "::" + target +
           "\r\nEXT:\r\nSERVER: Linux UPnP/1.1 ScriptedGateway/1.0\r\nLOCATION: " + location + "\r\n\r\n";
}

}  // namespace

SsdpResponder::SsdpResponder(std::string location, std::vector<std::string> searchTargets)
    : m_location(std::move(location)),
      m_searchTargets(std::move(searchTargets)),
      m_socket(JoinGroupOnLoopback()),
      m_stop(::eventfd(0, EFD_CLOEXEC)) {
    // Started in the body, when all members that Run uses are constructed. Without a thread,
    // IsListening gives false and the destructor has nothing to stop.
    if (m_socket.IsValid()) {
        m_thread = std::thread(&SsdpResponder::Run, this);
    }
}

SsdpResponder::~SsdpResponder() {
    if (m_thread.joinable()) {
        // An eventfd takes an 8-byte integer; writing 1 makes it readable, which wakes the poll in
        // Run. The join must come before the members that the thread uses are destroyed.
        const std::uint64_t one = 1;
        (void)!::write(m_stop.Get(), &one, sizeof one);
        m_thread.join();
    }
}

std::vector<std::string> SsdpResponder::Searches() const {
    const std::lock_guard lock(m_mutex);
    return m_searches;
}

void SsdpResponder::Run() {
    for (;;) {
        pollfd watched[] = {{m_stop.Get(), POLLIN, 0}, {m_socket.Get(), POLLIN, 0}};
        // The stop event is looked at first, so a datagram waiting at shutdown is left unanswered.
        if (::poll(watched, 2, -1) < 0 || watched[0].revents != 0) {
            return;
        }
        char datagram[2048];
        sockaddr_in searcher{};
        socklen_t size = sizeof searcher;
        const ssize_t count =
            ::recvfrom(m_socket.Get(), datagram, sizeof datagram, 0, reinterpret_cast<sockaddr*>(&searcher), &size);
        if (count > 0) {
            Answer(std::string(datagram, static_cast<std::size_t>(count)), searcher);
        }
    }
}

// A search is an HTTP request without body: "M-SEARCH * HTTP/1.1" and its headers, of which ST names what is
// sought.
void SsdpResponder::Answer(const std::string& datagram, const sockaddr_in& searcher) {
    HttpRequestRecord search;
    const auto headEnd = datagram.find("\r\n\r\n");
    if (headEnd == std::string::npos || !ParseHead(std::string_view(datagram).substr(0, headEnd), search) ||
        search.method != "M-SEARCH" || search.target != "*") {
        return;
    }
    const std::string target = search.Header("ST");
    {
        const std::lock_guard lock(m_mutex);
        m_searches.push_back(target);
    }
    // Targets are compared as whole strings: a search for "ssdp:all" gets an answer only if that
    // very text is in the list.
    if (std::find(m_searchTargets.begin(), m_searchTargets.end(), target) == m_searchTargets.end()) {
        return;
    }
    const std::string answer = SearchAnswer(target, m_location);
    ::sendto(m_socket.Get(), answer.data(), answer.size(), 0, reinterpret_cast<const sockaddr*>(&searcher),
             sizeof searcher);
}

}  // namespace test
