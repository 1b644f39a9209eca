#pragma once

#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/Types.h"
#include "tests/support/ChangeSignal.h"
#include "tests/support/ScopedFd.h"
#include "tests/support/service/Directory.h"
#include "tests/support/service/FaultyLink.h"
#include "tests/support/service/HostConnection.h"
#include "tests/support/service/ServiceMessage.h"

namespace Crypt {
class CRsa;
}

namespace test {

// The identity of a host that speaks TLS, as PEM text.
struct HostIdentity {
    std::string certificatePem;
    std::string privateKeyPem;
};

// The network side of the local service, on loopback: one datagram socket and one TCP listener, served by one thread
// of its own that polls them and every accepted connection. It reads envelopes with the network library's own
// parser, records every message, keeps its users' sessions in its directory (a connection or a datagram address
// belongs to the user named by the "un" of what came from it) and hands each message to the handlers registered for
// it. Datagrams pass through two faulty links, one each way. With an identity, a connection that opens with a TLS
// handshake is served over TLS. The thread is one of the platform layer's and waits through it for anything to read,
// so that a test on virtual time counts the service as busy while it has input unanswered: the clock does not move
// while the service is still working out a reply. Its work itself runs on real time.
//
// Handlers run on the host's thread, in registration order: first those of the message's content type (raw
// datagrams: of their first two characters, "RL", "AL" or "SN"), then, for a JSON envelope, those of its
// "command". Register them before clients arrive.
class ServiceHost {
public:
    using Handler = std::function<void(const ServiceMessage& message)>;

    // `host` is the loopback address (host order) it listens on, so that several supernodes have addresses apart;
    // `port` the port of both sockets, 0 for free ones.
    explicit ServiceHost(const HostIdentity* identity = nullptr, std::uint32_t host = INADDR_LOOPBACK,
                         std::uint16_t port = 0);
    ~ServiceHost();
    ServiceHost(const ServiceHost&) = delete;
    ServiceHost& operator=(const ServiceHost&) = delete;

    void On(const std::string& contentType, Handler handler);
    void OnCommand(const std::string& command, Handler handler);
    // The key that opens bodies enciphered for the service, before handlers see them; set it before clients arrive.
    void SetBodyKey(std::shared_ptr<Crypt::CRsa> key);

    const sockaddr_in& UdpAddress() const { return m_udpAddress; }
    const sockaddr_in& TcpAddress() const { return m_tcpAddress; }
    Directory& Users() { return m_directory; }

    // Datagrams the host sends, and those it receives, on their way.
    FaultyLink& Outgoing() { return m_outgoing; }
    FaultyLink& Incoming() { return m_incoming; }

    // Sends `bytes` back the way `message` came: on its connection, or as a datagram to its source.
    bool Answer(const ServiceMessage& message, const std::string& bytes);
    // Sends the first half of `bytes` as `Answer` does and returns the rest, for a reply that arrives in two pieces.
    // A caller marks the rest held only after this returns, so that a test releasing it at once cannot race the first.
    std::string AnswerFirstHalf(const ServiceMessage& message, const std::string& bytes);
    void SendDatagram(const std::string& bytes, const sockaddr_in& to);
    // Sends on an open connection; false when it is gone or the write failed.
    bool SendOn(int connection, const std::string& bytes);
    // Sends to a user on the connection of the user's session, else as a datagram to its address.
    bool SendToUser(const std::string& user, const std::string& bytes);
    // Ends a connection from the host's side.
    void Close(int connection);
    // Ends a connection from the host's side with a reset.
    void Abort(int connection);

    // The newest open connection, 0 when none is open.
    int NewestConnection() const;
    // Waits in real time, up to 10 s, until a connection is open.
    bool WaitForConnection() const;

    std::vector<ServiceMessage> Received() const;
    // Waits in real time, up to 10 s, until `done` holds; it is asked again after every change.
    bool WaitUntil(const std::function<bool()>& done) const;

private:
    using HandlerTable = std::map<std::string, std::vector<Handler>>;

    static plat::DWORD RunThread(void* host);
    void Run();
    // Adds `fd` to, or takes it off, what the host's thread waits for.
    void Watch(int fd);
    void Unwatch(int fd);
    std::vector<pollfd> Watched(std::vector<int>& ids) const;
    void ReceiveDatagram();
    void Accept();
    void ReadConnection(int id);
    void EndConnection(int id);
    void OnDatagram(const std::string& bytes, const sockaddr_in& source);
    void Dispatch(const ServiceMessage& message);
    void RunHandlers(const HandlerTable& table, const std::string& name, const ServiceMessage& message);
    void SendNow(const std::string& bytes, const sockaddr_in& to);
    std::shared_ptr<HostConnection> FindConnection(int id) const;
    std::shared_ptr<Crypt::CRsa> BodyKey() const;

    SSL_CTX* m_tls = nullptr;
    ScopedFd m_udp;
    ScopedFd m_listener;
    ScopedFd m_wake;
    // Readable whenever one of the watched descriptors is: the one descriptor the thread's layer wait watches.
    ScopedFd m_ready;
    // The listener's port first: datagrams take the same one, as a supernode's keep-alives and relaying expect.
    sockaddr_in m_tcpAddress{};
    sockaddr_in m_udpAddress{};
    FaultyLink m_outgoing;
    FaultyLink m_incoming;
    Directory m_directory;

    mutable std::mutex m_mutex;
    HandlerTable m_contentHandlers;
    HandlerTable m_commandHandlers;
    ChangeSignal m_changed;
    std::map<int, std::shared_ptr<HostConnection>> m_connections;
    int m_lastId = 0;
    std::vector<ServiceMessage> m_received;
    std::shared_ptr<Crypt::CRsa> m_bodyKey;
    plat::HANDLE m_thread = nullptr;
};

}  // namespace test
