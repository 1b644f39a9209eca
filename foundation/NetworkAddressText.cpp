#include "foundation/NetworkAddressText.h"

#include <fmt/format.h>

std::string FormatAddress(const sockaddr_in& address, int rank, bool tcp, bool plain) {
    // The address is kept in network order, so its bytes in memory are the dotted parts in order.
    const auto* b = reinterpret_cast<const unsigned char*>(&address.sin_addr.s_addr);
    const std::string hostPort = fmt::format("{}.{}.{}.{}:{}", b[0], b[1], b[2], b[3], ntohs(address.sin_port));
    return plain ? hostPort : fmt::format("{} {} {}", tcp ? "TCP" : "UDP", hostPort, rank);
}
