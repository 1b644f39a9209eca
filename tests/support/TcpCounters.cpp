/*
 * Reads a socket's count of received bytes from the kernel's TCP_INFO record.
 */
#include "tests/support/TcpCounters.h"

#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstddef>

namespace test {

std::uint64_t TcpBytesReceived(int socket) {
    tcp_info info{};
    socklen_t length = sizeof info;
    // A kernel with a shorter record reports a smaller length, so the field counts only when
    // wholly inside it.
    if (::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 ||
        length < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received) {
        return 0;
    }
    return info.tcpi_bytes_received;
}

}  // namespace test
