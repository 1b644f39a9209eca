#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <string>

// One network address of a user, a supernode, a relay or the client itself; copied by value and kept in vectors.
// Its text form for logs and protocol fields is FormatAddress (foundation/NetworkAddressText.h).
class CNetworkLocation {
public:
    // Usable when both the port and the address are set.
    bool IsUsable() const;

    // The address as written: host, a colon and the port, optionally a blank and the rank; no protocol prefix.
    std::string text;
    // Port and address in network byte order.
    sockaddr_in address{};
    // 0 when the text holds none, 1 to 40 from a text; the client node gives its own locations other ranks.
    std::int32_t rank = 0;
    // Reached through the supernode's TCP pipe rather than by UDP.
    bool tcp = false;
    // A copy of a UDP location that is to be reached through the pipe.
    bool relayed = false;
};
