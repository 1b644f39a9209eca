#pragma once

#include <cstdint>

namespace test {

// The bytes the kernel of a connected TCP socket has received from its peer, whether or not they were read; 0 when
// the kernel does not tell.
std::uint64_t TcpBytesReceived(int socket);

}  // namespace test
