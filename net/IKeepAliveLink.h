#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstddef>
#include <optional>

#include "foundation/SharedBytes.h"
#include "net/ConnectionResult.h"

// What the keep-alives need of the supernode link; called on the link's receiving thread with its run's stop flag.
class IKeepAliveLink {
public:
    virtual ~IKeepAliveLink() = default;

    // Sends the supernode keep-alive on the pipe; nothing when no pipe with a socket is held.
    virtual std::optional<ConnectionResult> SendKeepAliveOnPipe(const SharedBytes& envelope, std::size_t length,
                                                                const std::atomic<bool>& stop) = 0;
    // Sends one datagram from the link's UDP socket: the count sent, or SOCKET_ERROR with the socket error set.
    virtual int SendDatagram(const void* bytes, std::size_t length, const sockaddr_in& to) = 0;
};
