#include "foundation/NetworkAddressText.h"

#include <fmt/printf.h>

std::string FormatAddress(const sockaddr_in& address, int rank, bool tcp, bool plain) {
    // The address is kept in network order, so its bytes in memory are the dotted parts in order.
    const auto* b = reinterpret_cast<const unsigned char*>(&address.sin_addr.s_addr);
    const unsigned port = ntohs(address.sin_port);
    if (plain) {
        return fmt::sprintf("%u.%u.%u.%u:%u", b[0], b[1], b[2], b[3], port);
    }
    return fmt::sprintf("%s %u.%u.%u.%u:%u %i", tcp ? "TCP" : "UDP", b[0], b[1], b[2], b[3], port, rank);
}
