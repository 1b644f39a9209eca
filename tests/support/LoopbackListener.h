#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <string>

#include "tests/support/ScopedFd.h"

namespace test {

// A TCP listener on 127.0.0.1 at a port the system chooses: the peer of connection tests.
class LoopbackListener {
public:
    // `receiveBuffer` (bytes, 0 for the default) is set before listening, so accepted sockets take it.
    explicit LoopbackListener(int backlog = 16, int receiveBuffer = 0);

    const sockaddr_in& Address() const { return m_address; }
    int Handle() const { return m_socket.Get(); }
    // Accepts one connection, waiting up to 10 s of real time; invalid when none came.
    ScopedFd Accept();
    // Waits, up to 10 s of real time, until a connection is queued for Accept.
    bool WaitForQueued();

private:
    ScopedFd m_socket;
    sockaddr_in m_address{};
};

// Descriptor helpers with generous real-time bounds, for the peer's side of a test.
// Reads exactly `count` bytes; fewer when the peer closed or nothing came for 10 s.
std::string ReadExactly(int fd, std::size_t count);
// Reads up to and with `terminator` (an HTTP header's blank line, say); what came when the peer closed or nothing
// came for 10 s.
std::string ReadUntil(int fd, const std::string& terminator);
// Writes everything; false on failure.
bool WriteAll(int fd, const std::string& bytes);
// Closes with a reset instead of an orderly close.
void CloseWithReset(ScopedFd& fd);
// The socket's bytes waiting to be read.
int QueuedBytes(int fd);
// Whether O_NONBLOCK is off.
bool IsBlocking(int fd);

}  // namespace test
