/*
 * Turns the first IPv4 address change reported on a netlink socket into a set event. The
 * constructor starts a thread that polls the socket together with an eventfd; the destructor
 * signals the eventfd, joins the thread and only then closes both descriptors, so the thread never
 * polls a closed one. ReceiveOne sorts what arrives into change, nothing or closed, using
 * IsIpv4AddressChange to walk the messages. The thread sets the event at most once and then ends.
 */
#include "platform/net/AddressChangeWait.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "platform/kernel/Sync.h"

namespace plat::detail {
namespace {

constexpr std::size_t kReceiveSize = 65536;

enum class Received { kChange, kNothing, kClosed };

Received ReceiveOne(int socket, std::vector<std::uint8_t>& buffer) {
    const ssize_t length = recv(socket, buffer.data(), buffer.size(), 0);
    if (length > 0) {
        return IsIpv4AddressChange({buffer.data(), static_cast<std::size_t>(length)}) ? Received::kChange
                                                                                      : Received::kNothing;
    }
    // Neither error tells anything about addresses, so the caller goes back to poll and the wait
    // lives on.
    if (length < 0 && (errno == EINTR || errno == EAGAIN)) {
        return Received::kNothing;
    }
    // The kernel dropped messages for want of room: one of them may have told of a change.
    if (length < 0 && errno == ENOBUFS) {
        return Received::kChange;
    }
    // A length of zero ends up here as well as the remaining errors; the wait then ends with the
    // event unset.
    return Received::kClosed;
}

}  // namespace

// When the eventfd or the thread cannot be created, m_thread stays unjoinable: IsRunning gives
// false and the destructor just closes what was opened.
AddressChangeWait::AddressChangeWait(int socket, HANDLE event)
    : m_socket(socket), m_cancel(eventfd(0, EFD_CLOEXEC)), m_event(event) {
    if (m_cancel < 0) {
        return;
    }
    try {
        m_thread = std::thread(&AddressChangeWait::Run, this);
    } catch (const std::system_error&) {
    }
}

AddressChangeWait::~AddressChangeWait() {
    if (m_thread.joinable()) {
        const std::uint64_t one = 1;
        // Adding to the counter makes the eventfd readable, which ends the poll without timeout;
        // otherwise the join would hang.
        [[maybe_unused]] const ssize_t written = write(m_cancel, &one, sizeof one);
        m_thread.join();
    }
    if (m_cancel >= 0) {
        close(m_cancel);
    }
    close(m_socket);
}

// Runs on the wait's own thread; it touches nothing but the two descriptors and the event.
void AddressChangeWait::Run() {
    std::vector<std::uint8_t> buffer(kReceiveSize);
    pollfd watched[2] = {{m_socket, POLLIN, 0}, {m_cancel, POLLIN, 0}};
    for (;;) {
        if (poll(watched, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // Cancellation is looked at before the socket, so when both are ready the event stays
        // unset.
        if (watched[1].revents != 0) {
            return;
        }
        if (watched[0].revents == 0) {
            continue;
        }
        switch (ReceiveOne(m_socket, buffer)) {
            case Received::kChange:
                SetEvent(m_event);
                return;
            case Received::kClosed:
                return;
            case Received::kNothing:
                break;
        }
    }
}

bool IsIpv4AddressChange(std::span<const std::uint8_t> datagram) {
    // Copied out field by field: the bytes of a datagram carry no alignment promise.
    std::size_t offset = 0;
    while (datagram.size() - offset >= sizeof(nlmsghdr)) {
        nlmsghdr header;
        std::memcpy(&header, datagram.data() + offset, sizeof header);
        // A length of 0 would keep the loop at the same offset for good, and one beyond the
        // remaining bytes would lead it past the datagram.
        if (header.nlmsg_len < sizeof header || header.nlmsg_len > datagram.size() - offset) {
            return false;
        }
        const bool address = header.nlmsg_type == RTM_NEWADDR || header.nlmsg_type == RTM_DELADDR;
        if (address && header.nlmsg_len >= NLMSG_LENGTH(sizeof(ifaddrmsg))) {
            ifaddrmsg body;
            std::memcpy(&body, datagram.data() + offset + NLMSG_HDRLEN, sizeof body);
            if (body.ifa_family == AF_INET) {
                return true;
            }
        }
        // Messages start on 4-byte boundaries, so a length of 21 advances by 24. If the datagram
        // ends at 21, the offset is now past its size, and the unsigned subtraction in the loop
        // condition would wrap to a huge number; hence the check below.
        offset += NLMSG_ALIGN(header.nlmsg_len);
        if (offset > datagram.size()) {
            return false;
        }
    }
    return false;
}

}  // namespace plat::detail
