#include "tests/support/LoopbackTlsServer.h"

#include <openssl/pem.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <chrono>

namespace test {
namespace {

SSL_CTX* MakeContext(const TlsIdentity& identity, int onlyVersion) {
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(context, identity.certificate.get());
    SSL_CTX_use_PrivateKey(context, identity.key.get());
    if (onlyVersion != 0) {
        SSL_CTX_set_security_level(context, 0);
        SSL_CTX_set_cipher_list(context, "DEFAULT:@SECLEVEL=0");
        SSL_CTX_set_min_proto_version(context, onlyVersion);
        SSL_CTX_set_max_proto_version(context, onlyVersion);
    }
    return context;
}

// Waits for `fd` or the stop descriptor; true when `fd` is ready first.
bool WaitFor(int fd, int stop) {
    pollfd watched[2] = {{fd, POLLIN, 0}, {stop, POLLIN, 0}};
    while (::poll(watched, 2, -1) < 0) {
    }
    return watched[1].revents == 0;
}

}  // namespace

LoopbackTlsServer::LoopbackTlsServer(const TlsIdentity& identity, int onlyVersion)
    : m_context(MakeContext(identity, onlyVersion)),
      m_stop(::eventfd(0, EFD_CLOEXEC)),
      m_thread(&LoopbackTlsServer::Run, this) {}

LoopbackTlsServer::~LoopbackTlsServer() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_stop.Get(), &one, sizeof one);
    // Unblocks a handshake or read under way.
    if (const int fd = m_current.load(); fd >= 0) {
        ::shutdown(fd, SHUT_RDWR);
    }
    m_thread.join();
    SSL_CTX_free(m_context);
}

std::optional<bool> LoopbackTlsServer::TakeHandshake() {
    std::unique_lock lock(m_mutex);
    if (!m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return !m_handshakes.empty(); })) {
        return std::nullopt;
    }
    const bool succeeded = m_handshakes.front();
    m_handshakes.erase(m_handshakes.begin());
    return succeeded;
}

// The server's thread. A client that went away must not end the test process with a broken-pipe signal when the
// server writes; blocked here, the signal stays with this thread and the write fails instead.
void LoopbackTlsServer::Run() {
    sigset_t brokenPipe;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);
    while (WaitFor(m_listener.Handle(), m_stop.Get())) {
        ScopedFd connection = m_listener.Accept();
        if (connection.IsValid()) {
            m_current = connection.Get();
            Serve(connection.Get());
            m_current = -1;
        }
    }
}

void LoopbackTlsServer::Serve(int fd) {
    SSL* ssl = SSL_new(m_context);
    SSL_set_fd(ssl, fd);
    const bool handshaken = SSL_accept(ssl) == 1;
    {
        std::lock_guard lock(m_mutex);
        m_handshakes.push_back(handshaken);
    }
    m_changed.notify_all();
    char buffer[16384];
    while (handshaken && (SSL_pending(ssl) > 0 || WaitFor(fd, m_stop.Get()))) {
        const int count = SSL_read(ssl, buffer, sizeof buffer);
        if (count <= 0 || SSL_write(ssl, buffer, count) <= 0) {
            SSL_shutdown(ssl);
            break;
        }
    }
    SSL_free(ssl);
}

}  // namespace test
