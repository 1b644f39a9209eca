/*
 * Switches on extended error reporting for a socket and later drains its error queue, looking for
 * ICMP "port unreachable" entries. AskForDatagramErrors has to come first, or an unconnected
 * socket queues nothing to take. TakeDatagramErrors then reads entry after entry and has
 * IsPortUnreachable judge each control message.
 */
#include "platform/net/DatagramErrors.h"

#include <ctime>

#include <linux/errqueue.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace plat::detail {
namespace {

bool IsPortUnreachable(const cmsghdr& control) {
    // The length is checked before the copy below, which would otherwise read beyond a short
    // control message.
    if (control.cmsg_level != IPPROTO_IP || control.cmsg_type != IP_RECVERR ||
        control.cmsg_len < CMSG_LEN(sizeof(sock_extended_err))) {
        return false;
    }
    sock_extended_err error{};
    std::memcpy(&error, CMSG_DATA(&control), sizeof error);
    return error.ee_origin == SO_EE_ORIGIN_ICMP && error.ee_type == ICMP_DEST_UNREACH &&
           error.ee_code == ICMP_PORT_UNREACH;
}

}  // namespace

void AskForDatagramErrors(int socket) {
    const int on = 1;
    ::setsockopt(socket, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
}

bool TakeDatagramErrors(int socket) {
    bool unreachable = false;
    for (;;) {
        // The queued datagram's own bytes are not wanted: without a buffer they are cut off.
        alignas(cmsghdr) char control[256];
        msghdr message{};
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        // An empty queue makes this fail at once instead of blocking, and that failure is the
        // loop's normal way out.
        if (::recvmsg(socket, &message, MSG_ERRQUEUE | MSG_DONTWAIT) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return unreachable;
        }
        for (cmsghdr* part = CMSG_FIRSTHDR(&message); part != nullptr; part = CMSG_NXTHDR(&message, part)) {
            // Once true, the answer stays true, while the loop still empties the rest of the
            // queue.
            unreachable = unreachable || IsPortUnreachable(*part);
        }
    }
}

}  // namespace plat::detail
