/*
 * Carries one client's bytes over a non-blocking socket, either plainly or through a TLS session.
 * The first read or write that can tell settles which, by peeking at the client's first byte, and
 * the choice then holds for the connection's life. Reads return at once with bytes, nothing or the
 * end, while writes wait for room until all is sent or the connection fails. Shutdown and Abort
 * act on the socket without the lock, so they can also cut short a write that is waiting while
 * holding it.
 */
#include "tests/support/service/HostConnection.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include "net/SocketBio.h"

namespace test {
namespace {

constexpr unsigned char kTlsHandshakeRecord = 0x16;
constexpr std::size_t kReadSize = 16384;
// How long a write waits for room before it counts the connection as failed.
constexpr int kWriteWaitMs = 10000;

bool WaitFor(int fd, short events) {
    pollfd watched{fd, events, 0};
    // An error or hang-up also makes poll return 1, and the caller's retry then meets the failure
    // itself. A timeout gives 0 and so false.
    return ::poll(&watched, 1, kWriteWaitMs) == 1;
}

}  // namespace

HostConnection::HostConnection(int id, ScopedFd fd, SSL_CTX* tls) : m_id(id), m_fd(std::move(fd)), m_tls(tls) {}

HostConnection::~HostConnection() {
    // Freeing a null session does nothing, so plain connections need no check. The descriptor is a
    // member and closes only after this.
    SSL_free(m_session);
}

void HostConnection::Decide() {
    if (m_decided) {
        return;
    }
    unsigned char first = 0;
    // Peeking leaves the byte in the socket, where the TLS handshake or the plain read still needs
    // it.
    const ssize_t peeked = ::recv(m_fd.Get(), &first, 1, MSG_PEEK);
    if (peeked < 0 && errno == EAGAIN) {
        return;
    }
    m_decided = true;
    // A connection that ended or failed before its first byte counts as plain, and the plain read
    // then reports the end.
    if (peeked != 1 || first != kTlsHandshakeRecord || !m_tls) {
        return;
    }
    m_session = SSL_new(m_tls);
    BIO* bio = net::NewSocketBio(m_fd.Get());
    // One BIO serves both directions, and the session takes it over, so SSL_free releases it.
    SSL_set_bio(m_session, bio, bio);
    SSL_set_accept_state(m_session);
}

HostConnection::ReadResult HostConnection::Read(std::string& bytes) {
    std::lock_guard lock(m_mutex);
    Decide();
    if (!m_decided) {
        return ReadResult::Nothing;
    }
    return m_session ? ReadTls(bytes) : ReadPlain(bytes);
}

HostConnection::ReadResult HostConnection::ReadPlain(std::string& bytes) {
    // The buffer keeps this full size unless bytes arrive, so its content counts only when the
    // result is Bytes.
    bytes.resize(kReadSize);
    const ssize_t count = ::recv(m_fd.Get(), bytes.data(), bytes.size(), 0);
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) {
        return ReadResult::Nothing;
    }
    if (count <= 0) {
        return ReadResult::Ended;
    }
    bytes.resize(static_cast<std::size_t>(count));
    return ReadResult::Bytes;
}

// The handshake runs inside the reads until it is done.
HostConnection::ReadResult HostConnection::ReadTls(std::string& bytes) {
    bytes.resize(kReadSize);
    const int count = SSL_read(m_session, bytes.data(), static_cast<int>(bytes.size()));
    if (count > 0) {
        bytes.resize(static_cast<std::size_t>(count));
        return ReadResult::Bytes;
    }
    const int error = SSL_get_error(m_session, count);
    return error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE ? ReadResult::Nothing : ReadResult::Ended;
}

bool HostConnection::Write(const std::string& bytes) {
    // The lock is held through every wait, so the bytes of two writers cannot mix, and a read on
    // the host's thread waits meanwhile.
    std::lock_guard lock(m_mutex);
    Decide();
    // A client that has sent nothing yet is no TLS client: those begin with their handshake.
    m_decided = true;
    return m_session ? WriteTls(bytes) : WritePlain(bytes);
}

bool HostConnection::WritePlain(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t count = ::send(m_fd.Get(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        // The wait limit applies to each stall, not to the whole write.
        if (count < 0 && errno == EAGAIN && WaitFor(m_fd.Get(), POLLOUT)) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        // If 4000 of 10000 bytes were taken, the next send starts at byte 4000 with 6000 left.
        sent += static_cast<std::size_t>(count);
    }
    return true;
}

bool HostConnection::WriteTls(const std::string& bytes) {
    for (;;) {
        const int count = SSL_write(m_session, bytes.data(), static_cast<int>(bytes.size()));
        if (count > 0) {
            return true;
        }
        const int error = SSL_get_error(m_session, count);
        // A write may have to wait for input, as when the handshake is not finished yet. OpenSSL
        // wants a retry to repeat the same data, which the unchanged string ensures.
        const short awaited = error == SSL_ERROR_WANT_READ ? POLLIN : error == SSL_ERROR_WANT_WRITE ? POLLOUT : 0;
        if (awaited == 0 || !WaitFor(m_fd.Get(), awaited)) {
            return false;
        }
    }
}

void HostConnection::Shutdown() {
    ::shutdown(m_fd.Get(), SHUT_RDWR);
}

// Dissolving the association of a TCP socket with a linger time of 0 sends a reset and keeps the descriptor, which
// the host's thread still owns.
void HostConnection::Abort() {
    const linger abort{1, 0};
    ::setsockopt(m_fd.Get(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    sockaddr none{};
    none.sa_family = AF_UNSPEC;
    ::connect(m_fd.Get(), &none, sizeof none);
}

}  // namespace test
