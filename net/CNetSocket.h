#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <memory>
#include <string>

#include "net/ConnectionResult.h"
#include "platform/net/Winsock.h"

class CClient;
class CTlsContext;
class CTlsSession;

// One socket with its peer, its TLS session and the state of a step-wise connect; shared by the TCP connection
// and the supernode link. The step-wise connect runs once in the life of the object.
class CNetSocket {
public:
    // `client` is used for logging and for the TLS context; it may be null.
    explicit CNetSocket(CClient* client);
    ~CNetSocket();
    CNetSocket(const CNetSocket&) = delete;
    CNetSocket& operator=(const CNetSocket&) = delete;

    // Opens an IPv4 socket unless one is open: TCP when `stream`, else UDP with 64 KiB buffers.
    // Gives the handle, or the invalid handle.
    plat::SOCKET Create(bool stream);
    // Frees the TLS session and shuts down and closes the socket. The step-wise connect state stays.
    void Close();

    plat::SOCKET Handle() const { return m_socket; }
    bool IsOpen() const { return m_socket != plat::INVALID_SOCKET; }
    bool IsStream() const { return m_stream; }
    // The tick at which the socket was opened.
    std::uint64_t CreationTime() const { return m_created; }
    const sockaddr_in& PeerAddress() const { return m_peer; }
    void SetPeerAddress(const sockaddr_in& address) { m_peer = address; }
    // The peer as "a.b.c.d:port", as TLS log lines show it.
    std::string PeerText() const;
    CClient* Client() const { return m_client; }

    // One step of a non-blocking connect to `address`, followed by the TLS handshake when `tls`: Success once done,
    // InProgress while going on (and ever after it finished), else the failure.
    ConnectionResult AsyncConnectStep(const sockaddr_in& address, bool tls);

    // Starts a step-wise TLS handshake: Success, InProgress, NetworkError (closed socket), ServerError, TlsError (no
    // context); TlsStep continues it with the same results, and ConnectionTimedOut once it ran over 30000 ms.
    ConnectionResult StartTls();
    ConnectionResult TlsStep();
    // After a handshake: true when the peer's certificate verified and its common name is exactly `expectedName`.
    // Failures are logged.
    bool VerifyPeer(const std::string& expectedName);

    CTlsSession* GetTlsSession() const { return m_tls.get(); }
    // Frees the session of an earlier handshake.
    void FreeTls();
    // Makes a new session on the open socket with `context` and notes the handshake's start; null when OpenSSL
    // cannot make one.
    CTlsSession* AttachTls(const CTlsContext& context);
    // The tick at which the handshake started.
    std::uint64_t TlsStartTime() const { return m_tlsStart; }

private:
    enum class AsyncState { NotStarted = 0, Connecting = 2, TlsHandshake = 3, Finished = 4 };

    ConnectionResult StartConnect(const sockaddr_in& address);
    ConnectionResult CheckConnect();
    void CloseConnectEvent();
    ConnectionResult AfterConnect(ConnectionResult result, bool tls);

    CClient* m_client;
    plat::SOCKET m_socket = plat::INVALID_SOCKET;
    sockaddr_in m_peer{};
    std::uint64_t m_created = 0;
    plat::HANDLE m_connectEvent = nullptr;
    std::uint64_t m_tlsStart = 0;
    std::unique_ptr<CTlsSession> m_tls;
    AsyncState m_asyncState = AsyncState::NotStarted;
    bool m_stream = true;
};
