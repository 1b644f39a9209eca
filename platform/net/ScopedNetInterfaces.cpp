/*
 * Plays the interface source from a list, an error code and socket pairs that its user controls,
 * all guarded by one mutex. Constructing it installs it for the whole process, and destroying it
 * brings the system's source back. Feed writes to the pair opened last, and MakeRouteMessage and
 * Ipv4 build the data to feed or list.
 */
#include "platform/net/ScopedNetInterfaces.h"

#include <arpa/inet.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "platform/kernel/Thread.h"

namespace plat {

ScopedNetInterfaces::ScopedNetInterfaces() {
    SetNetInterfaceSource(this);
}

ScopedNetInterfaces::~ScopedNetInterfaces() {
    SetNetInterfaceSource(nullptr);
    // Only the feeding ends are closed here; the other end of each pair belongs to whoever opened
    // it.
    for (const int end : m_feedEnds) {
        close(end);
    }
}

void ScopedNetInterfaces::SetInterfaces(std::vector<NetInterface> interfaces) {
    std::lock_guard lock(m_mutex);
    m_interfaces = std::move(interfaces);
}

void ScopedNetInterfaces::FailReads(DWORD error) {
    std::lock_guard lock(m_mutex);
    m_readError = error;
}

bool ScopedNetInterfaces::ReadInterfaces(std::vector<NetInterface>& interfaces) {
    std::lock_guard lock(m_mutex);
    // The stored list is left alone, so it is served again once the error is cleared.
    if (m_readError != ERROR_SUCCESS) {
        interfaces.clear();
        SetLastError(m_readError);
        return false;
    }
    interfaces = m_interfaces;
    return true;
}

int ScopedNetInterfaces::OpenAddressChangeSocket() {
    int ends[2] = {-1, -1};
    // Datagram sockets keep message boundaries, so one Feed arrives as one receive, just as with
    // netlink.
    if (socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, ends) != 0) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return -1;
    }
    std::lock_guard lock(m_mutex);
    m_feedEnds.push_back(ends[1]);
    return ends[0];
}

bool ScopedNetInterfaces::Feed(std::span<const std::uint8_t> datagram) {
    std::lock_guard lock(m_mutex);
    // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; the send merely fails and the result
    // is false.
    return !m_feedEnds.empty() && send(m_feedEnds.back(), datagram.data(), datagram.size(), MSG_NOSIGNAL) ==
                                      static_cast<ssize_t>(datagram.size());
}

std::size_t ScopedNetInterfaces::SocketsOpened() const {
    std::lock_guard lock(m_mutex);
    // Feeding ends stay in the list until destruction, so sockets closed by their owners still
    // count.
    return m_feedEnds.size();
}

std::vector<std::uint8_t> MakeRouteMessage(std::uint16_t type, std::uint8_t family) {
    nlmsghdr header{};
    // The length covers the 16-byte header and the 8-byte address record, 24 in all; no attributes
    // follow.
    header.nlmsg_len = NLMSG_LENGTH(sizeof(ifaddrmsg));
    header.nlmsg_type = type;
    ifaddrmsg body{};
    body.ifa_family = family;
    body.ifa_index = 1;
    std::vector<std::uint8_t> message(NLMSG_SPACE(sizeof body));
    std::memcpy(message.data(), &header, sizeof header);
    std::memcpy(message.data() + NLMSG_HDRLEN, &body, sizeof body);
    return message;
}

in_addr Ipv4(const char* dotted) {
    in_addr address{};
    inet_pton(AF_INET, dotted, &address);
    return address;
}

}  // namespace plat
