#pragma once

#include <netinet/in.h>
#include <openssl/ssl.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "tests/support/LoopbackListener.h"
#include "tests/support/TestCertificateAuthority.h"

namespace test {

// A TLS server on 127.0.0.1 that takes one connection at a time, runs the handshake with its identity and then
// echoes what it reads until the client closes, ending with a close_notify. It can be limited to one protocol
// version (TLS1_1_VERSION, ...), for which it lowers its security level so that old versions are offered at all.
class LoopbackTlsServer {
public:
    explicit LoopbackTlsServer(const TlsIdentity& identity, int onlyVersion = 0);
    ~LoopbackTlsServer();
    LoopbackTlsServer(const LoopbackTlsServer&) = delete;
    LoopbackTlsServer& operator=(const LoopbackTlsServer&) = delete;

    const sockaddr_in& Address() const { return m_listener.Address(); }
    // The outcome of the next handshake not yet taken, waiting up to 10 s of real time; none when none ended.
    std::optional<bool> TakeHandshake();

private:
    void Run();
    void Serve(int fd);

    SSL_CTX* m_context;
    LoopbackListener m_listener;
    ScopedFd m_stop;
    std::atomic<int> m_current{-1};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<bool> m_handshakes;
    std::thread m_thread;
};

}  // namespace test
