/*
 * Opens a listening TCP socket on a loopback port and offers blocking helpers to read, write,
 * reset and inspect sockets. The waits for input go through WaitReadable, which gives up after 10
 * seconds without any, so a silent peer makes a test fail instead of hang.
 */
#include "tests/support/LoopbackListener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace test {
namespace {

constexpr int kRealWaitMs = 10000;

bool WaitReadable(int fd) {
    pollfd watched{fd, POLLIN, 0};
    int count = 0;
    // A signal restarts the wait with the full time. A hangup or socket error also counts as
    // readable, so that the recv that follows reports it.
    do {
        count = ::poll(&watched, 1, kRealWaitMs);
    } while (count < 0 && errno == EINTR);
    return count > 0;
}

}  // namespace

LoopbackListener::LoopbackListener(int backlog, int receiveBuffer)
    : m_socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    m_address.sin_family = AF_INET;
    m_address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Set before listen, because accepted sockets inherit the buffer size from the listener. Zero
    // or less keeps the system's default.
    if (receiveBuffer > 0) {
        ::setsockopt(m_socket.Get(), SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    socklen_t length = sizeof m_address;
    if (::bind(m_socket.Get(), reinterpret_cast<const sockaddr*>(&m_address), sizeof m_address) != 0 ||
        ::listen(m_socket.Get(), backlog) != 0 ||
        ::getsockname(m_socket.Get(), reinterpret_cast<sockaddr*>(&m_address), &length) != 0) {
        m_socket.Reset();
    }
}

ScopedFd LoopbackListener::Accept() {
    if (!WaitForQueued()) {
        return ScopedFd();
    }
    return ScopedFd(::accept4(m_socket.Get(), nullptr, nullptr, SOCK_CLOEXEC));
}

// A listener polls readable once a connection is queued; it stays in the queue until Accept takes
// it.
bool LoopbackListener::WaitForQueued() {
    return WaitReadable(m_socket.Get());
}

std::string ReadExactly(int fd, std::size_t count) {
    std::string bytes;
    char chunk[65536];
    while (bytes.size() < count && WaitReadable(fd)) {
        // Never asks for more than is missing, so later bytes stay in the socket: for 70000 bytes,
        // a full first chunk of 65536 leaves 4464 to ask for. A close, an error or a timeout
        // returns what came so far.
        const ssize_t got = ::recv(fd, chunk, std::min(sizeof chunk, count - bytes.size()), 0);
        if (got <= 0) {
            break;
        }
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    return bytes;
}

// The result includes the terminator, unless the input ended or paused too long first. An empty
// terminator matches at once and reads nothing.
std::string ReadUntil(int fd, const std::string& terminator) {
    std::string bytes;
    // One byte at a time, so that nothing after the terminator is taken from the socket.
    while (!bytes.ends_with(terminator) && WaitReadable(fd)) {
        char byte = 0;
        if (::recv(fd, &byte, 1, 0) != 1) {
            break;
        }
        bytes += byte;
    }
    return bytes;
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // May send only a part, hence the offset. MSG_NOSIGNAL turns a vanished peer into a false
        // result instead of a SIGPIPE.
        const ssize_t count = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(count);
    }
    return true;
}

void CloseWithReset(ScopedFd& fd) {
    // Lingering for zero seconds makes the close discard unsent data and send a reset instead of
    // the usual orderly end, so it must be set before the descriptor is closed.
    const linger abort{1, 0};
    ::setsockopt(fd.Get(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    fd.Reset();
}

int QueuedBytes(int fd) {
    int count = 0;
    // -1 tells a failed query from an empty queue.
    return ::ioctl(fd, FIONREAD, &count) == 0 ? count : -1;
}

bool IsBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    // A failed fcntl gives -1, for which the answer is false.
    return flags >= 0 && (flags & O_NONBLOCK) == 0;
}

}  // namespace test
