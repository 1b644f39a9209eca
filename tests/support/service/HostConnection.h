#pragma once

#include <openssl/ssl.h>

#include <mutex>
#include <string>

#include "net/CProtocolParser.h"
#include "tests/support/ScopedFd.h"

namespace test {

// One TCP connection of the service's host, on a non-blocking descriptor. It speaks TLS when the client opens with
// a TLS handshake and the host has an identity, plainly otherwise. Reads come from the host's thread, writes from
// any thread; both hold the connection's lock, since a TLS session takes one call at a time.
class HostConnection {
public:
    enum class ReadResult { Bytes, Nothing, Ended };

    // `tls` may be null: the connection is then plain whatever the client sends.
    HostConnection(int id, ScopedFd fd, SSL_CTX* tls);
    ~HostConnection();
    HostConnection(const HostConnection&) = delete;
    HostConnection& operator=(const HostConnection&) = delete;

    int Id() const { return m_id; }
    int Fd() const { return m_fd.Get(); }

    // Reads what has arrived, without waiting, into `bytes`.
    ReadResult Read(std::string& bytes);
    // Writes all of `bytes`, waiting for room; false when the connection failed.
    bool Write(const std::string& bytes);
    // Ends both directions; the host's thread then reads the end.
    void Shutdown();
    // Breaks the connection off with a reset, as a server that fails halfway through a reply does.
    void Abort();

    // The envelope reader of what arrived; the host's thread alone.
    CProtocolParser& Parser() { return m_parser; }

private:
    // Decides plain or TLS from the first byte the client sent, once one is there (with the lock held).
    void Decide();
    ReadResult ReadPlain(std::string& bytes);
    ReadResult ReadTls(std::string& bytes);
    bool WritePlain(const std::string& bytes);
    bool WriteTls(const std::string& bytes);

    const int m_id;
    const ScopedFd m_fd;
    SSL_CTX* const m_tls;
    std::mutex m_mutex;
    bool m_decided = false;
    SSL* m_session = nullptr;
    CProtocolParser m_parser;
};

}  // namespace test
