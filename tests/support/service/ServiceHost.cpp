/*
 * Runs a small server on loopback sockets: one UDP socket and one TCP listener, with TLS when an
 * identity is given. A thread waits for readable descriptors, reads them and turns the bytes into
 * messages; Dispatch() then notes the sender's session, records the message, wakes waiting tests
 * and runs the registered handlers. Answers go back through SendOn() for a connection or
 * SendDatagram() for UDP. m_mutex guards the handlers, the connections, the body key and the
 * received messages, and is released before handlers run or bytes are written.
 */
#include "tests/support/service/ServiceHost.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/pem.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <cerrno>

#include "net/CRsa.h"
#include "net/OpenSslInit.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"
#include "platform/net/Winsock.h"

namespace test {
namespace {

// Larger than the biggest UDP payload over IPv4 (65507 bytes), so a datagram is not cut off.
constexpr std::size_t kDatagramSize = 65536;
constexpr int kListenBacklog = 16;

// Binds `fd` to a port of the system's choice on the loopback address `host` and gives the address.
sockaddr_in BindLoopback(int fd, std::uint32_t host, std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(host);
    address.sin_port = htons(port);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return address;
}

// Binds the datagram socket `fd` to the listener's port; a port that another datagram socket holds leaves it to
// the system (an unbound socket names port 0).
sockaddr_in BindBesideListener(int fd, std::uint32_t host, std::uint16_t port, const sockaddr_in& listener) {
    // With port 0 and a listener on 40001, UDP tries 40001 first, so that both share one number.
    // If that is taken, the second call asks for any free port.
    const sockaddr_in beside = BindLoopback(fd, host, port != 0 ? port : ntohs(listener.sin_port));
    return beside.sin_port != 0 ? beside : BindLoopback(fd, host, port);
}

// A server context with `identity`; null when the PEM texts do not make one.
SSL_CTX* MakeTlsContext(const HostIdentity& identity) {
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    BIO* certificateText =
        BIO_new_mem_buf(identity.certificatePem.data(), static_cast<int>(identity.certificatePem.size()));
    BIO* keyText = BIO_new_mem_buf(identity.privateKeyPem.data(), static_cast<int>(identity.privateKeyPem.size()));
    X509* certificate = PEM_read_bio_X509(certificateText, nullptr, nullptr, nullptr);
    EVP_PKEY* key = PEM_read_bio_PrivateKey(keyText, nullptr, nullptr, nullptr);
    const bool usable = context && certificate && key && SSL_CTX_use_certificate(context, certificate) == 1 &&
                        SSL_CTX_use_PrivateKey(context, key) == 1;
    // The context holds references of its own to the certificate and key, so these are released on
    // success and on failure; the free functions accept null.
    X509_free(certificate);
    EVP_PKEY_free(key);
    BIO_free(certificateText);
    BIO_free(keyText);
    if (!usable) {
        SSL_CTX_free(context);
        return nullptr;
    }
    return context;
}

}  // namespace

// Members are initialised in the order of their declaration, not of this list: the sockets must be
// declared before the addresses, and m_tcpAddress before m_udpAddress, which reads it.
ServiceHost::ServiceHost(const HostIdentity* identity, std::uint32_t host, std::uint16_t port)
    : m_udp(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)),
      m_listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)),
      m_wake(::eventfd(0, EFD_CLOEXEC)),
      m_ready(::epoll_create1(EPOLL_CLOEXEC)),
      m_tcpAddress(BindLoopback(m_listener.Get(), host, port)),
      m_udpAddress(BindBesideListener(m_udp.Get(), host, port, m_tcpAddress)),
      m_outgoing([this](const std::string& bytes, const sockaddr_in& to) { SendNow(bytes, to); }),
      m_incoming([this](const std::string& bytes, const sockaddr_in& from) { OnDatagram(bytes, from); }) {
    if (identity) {
        InitOpenSsl();
        m_tls = MakeTlsContext(*identity);
    }
    ::listen(m_listener.Get(), kListenBacklog);
    for (const int fd : {m_wake.Get(), m_udp.Get(), m_listener.Get()}) {
        Watch(fd);
    }
    // Started last, since the thread uses the sockets, the TLS context and the watch list at once.
    m_thread = plat::CreateThread(&ServiceHost::RunThread, this, 0, nullptr);
}

ServiceHost::~ServiceHost() {
    const std::uint64_t one = 1;
    // Makes the wake-up descriptor readable, which ends Run(). The wait that follows would never
    // finish on the host's own thread, so the host must not be destroyed there.
    [[maybe_unused]] const ssize_t written = ::write(m_wake.Get(), &one, sizeof one);
    plat::WaitForSingleObject(m_thread, plat::INFINITE);
    plat::CloseHandle(m_thread);
    // The thread is gone by now, so the connections can be dropped without the lock.
    m_connections.clear();
    SSL_CTX_free(m_tls);
}

void ServiceHost::On(const std::string& contentType, Handler handler) {
    std::lock_guard lock(m_mutex);
    // A name can have several handlers; they run in the order they were registered.
    m_contentHandlers[contentType].push_back(std::move(handler));
}

void ServiceHost::OnCommand(const std::string& command, Handler handler) {
    std::lock_guard lock(m_mutex);
    m_commandHandlers[command].push_back(std::move(handler));
}

void ServiceHost::SetBodyKey(std::shared_ptr<Crypt::CRsa> key) {
    std::lock_guard lock(m_mutex);
    m_bodyKey = std::move(key);
}

std::shared_ptr<Crypt::CRsa> ServiceHost::BodyKey() const {
    // Read anew for each batch of bytes, so a new key applies from the next batch on.
    std::lock_guard lock(m_mutex);
    return m_bodyKey;
}

bool ServiceHost::Answer(const ServiceMessage& message, const std::string& bytes) {
    // Connection 0 marks a message that came as a datagram. Its answer counts as sent whether or
    // not it arrives.
    if (message.connection != 0) {
        return SendOn(message.connection, bytes);
    }
    SendDatagram(bytes, message.source);
    return true;
}

std::string ServiceHost::AnswerFirstHalf(const ServiceMessage& message, const std::string& bytes) {
    // Rounds down: of 5 bytes, 2 are sent and 3 returned for the caller to send later.
    const std::size_t half = bytes.size() / 2;
    Answer(message, bytes.substr(0, half));
    return bytes.substr(half);
}

void ServiceHost::SendDatagram(const std::string& bytes, const sockaddr_in& to) {
    m_outgoing.Pass(bytes, to);
}

void ServiceHost::SendNow(const std::string& bytes, const sockaddr_in& to) {
    ::sendto(m_udp.Get(), bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

bool ServiceHost::SendOn(int connection, const std::string& bytes) {
    const auto found = FindConnection(connection);
    return found && found->Write(bytes);
}

bool ServiceHost::SendToUser(const std::string& user, const std::string& bytes) {
    const auto session = m_directory.FindSession(user);
    if (!session) {
        return false;
    }
    // A connection is preferred over the datagram address; if writing to it fails, the datagram
    // address is not tried.
    if (session->connection != 0) {
        return SendOn(session->connection, bytes);
    }
    if (session->datagramAddress.sin_port == 0) {
        return false;
    }
    SendDatagram(bytes, session->datagramAddress);
    return true;
}

void ServiceHost::Close(int connection) {
    if (const auto found = FindConnection(connection)) {
        found->Shutdown();
    }
}

void ServiceHost::Abort(int connection) {
    if (const auto found = FindConnection(connection)) {
        found->Abort();
    }
}

int ServiceHost::NewestConnection() const {
    std::lock_guard lock(m_mutex);
    // Ids grow and the map is sorted by id, so the last entry is the newest connection still open.
    // 0 stands for none, so no connection may have that id.
    return m_connections.empty() ? 0 : m_connections.rbegin()->first;
}

bool ServiceHost::WaitForConnection() const {
    return m_changed.WaitUntil([this] { return NewestConnection() != 0; });
}

std::vector<ServiceMessage> ServiceHost::Received() const {
    std::lock_guard lock(m_mutex);
    return m_received;
}

bool ServiceHost::WaitUntil(const std::function<bool()>& done) const {
    return m_changed.WaitUntil(done);
}

std::shared_ptr<HostConnection> ServiceHost::FindConnection(int id) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_connections.find(id);
    // The shared pointer keeps the connection alive for the caller even if EndConnection() removes
    // it meanwhile, so writing needs no lock.
    return it == m_connections.end() ? nullptr : it->second;
}

// The wake-up descriptor, the datagram socket, the listener, then each connection, whose ids go to `ids`.
std::vector<pollfd> ServiceHost::Watched(std::vector<int>& ids) const {
    // Run() relies on this order: positions 0 to 2 are fixed, and the connection at position 3 + n
    // has the id ids[n].
    std::vector<pollfd> watched = {{m_wake.Get(), POLLIN, 0}, {m_udp.Get(), POLLIN, 0}, {m_listener.Get(), POLLIN, 0}};
    std::lock_guard lock(m_mutex);
    for (const auto& [id, connection] : m_connections) {
        watched.push_back({connection->Fd(), POLLIN, 0});
        ids.push_back(id);
    }
    return watched;
}

void ServiceHost::Watch(int fd) {
    epoll_event event{};
    // Level-triggered: a descriptor that still has data is reported again, so a pass need not take
    // everything.
    event.events = EPOLLIN;
    event.data.fd = fd;
    ::epoll_ctl(m_ready.Get(), EPOLL_CTL_ADD, fd, &event);
}

void ServiceHost::Unwatch(int fd) {
    ::epoll_ctl(m_ready.Get(), EPOLL_CTL_DEL, fd, nullptr);
}

// What OpenSSL keeps for the thread goes before the thread reports its end: the layer signals the end when the
// routine returns, before the system runs the thread's own exit handlers, and a test may end the process then.
plat::DWORD ServiceHost::RunThread(void* host) {
    static_cast<ServiceHost*>(host)->Run();
    OPENSSL_thread_stop();
    return 0;
}

// Waits in the layer until something is readable, then takes what every descriptor has without waiting.
void ServiceHost::Run() {
    constexpr std::size_t kFirstConnection = 3;
    for (;;) {
        // The epoll descriptor is itself readable as soon as one of its watched descriptors is, so
        // the layer needs to wait on just this one.
        plat::WaitForObjectsOrReadable(0, nullptr, m_ready.Get(), plat::INFINITE);
        std::vector<int> ids;
        std::vector<pollfd> watched = Watched(ids);
        // The wait does not say which descriptor is ready; this poll with no timeout does. A
        // failed poll simply starts the next round.
        if (::poll(watched.data(), watched.size(), 0) < 0) {
            continue;
        }
        // Checked first, so stopping goes before pending input. The descriptor is not read, as the
        // thread ends here.
        if (watched[0].revents != 0) {
            return;
        }
        if (watched[1].revents != 0) {
            ReceiveDatagram();
        }
        if (watched[2].revents != 0) {
            Accept();
        }
        for (std::size_t i = kFirstConnection; i < watched.size(); ++i) {
            // Any event counts, not just readable data: a hang-up or error must reach Read() too.
            // Connections accepted in this pass are not in the list yet and are served in the
            // next.
            if (watched[i].revents != 0) {
                ReadConnection(ids[i - kFirstConnection]);
            }
        }
    }
}

void ServiceHost::ReceiveDatagram() {
    std::string bytes(kDatagramSize, '\0');
    sockaddr_in source{};
    socklen_t length = sizeof source;
    const ssize_t count =
        ::recvfrom(m_udp.Get(), bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&source), &length);
    // Errors and empty datagrams are dropped. One datagram is taken per pass; others keep the
    // socket readable.
    if (count > 0) {
        bytes.resize(static_cast<std::size_t>(count));
        m_incoming.Pass(bytes, source);
    }
}

void ServiceHost::Accept() {
    // The connection is non-blocking, so that reading until nothing is left cannot stall the only
    // thread that reads.
    ScopedFd accepted(::accept4(m_listener.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!accepted.IsValid()) {
        return;
    }
    // Each write goes out at once. Otherwise a second write (a reply right behind its delivery's confirmation) waits
    // in the system for the client's delayed acknowledgement, where no thread sees it: every thread looks idle, and
    // the virtual clock runs seconds ahead of a reply that is on its way.
    const int noDelay = 1;
    ::setsockopt(accepted.Get(), IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    // Done while `accepted` still owns the descriptor, as it is moved into the connection below.
    // No event is lost in between, because this same thread does the waiting.
    Watch(accepted.Get());
    {
        std::lock_guard lock(m_mutex);
        const int id = ++m_lastId;
        m_connections[id] = std::make_shared<HostConnection>(id, std::move(accepted), m_tls);
    }
    // Signalled after the lock is released, since the condition of WaitForConnection() takes
    // m_mutex.
    m_changed.Changed();
}

void ServiceHost::ReadConnection(int id) {
    const auto connection = FindConnection(id);
    if (!connection) {
        return;
    }
    std::string bytes;
    // Reads until nothing is left: bytes that TLS has already taken from the socket no longer make
    // the descriptor readable, so they could lie there unnoticed.
    for (;;) {
        const HostConnection::ReadResult result = connection->Read(bytes);
        if (result == HostConnection::ReadResult::Nothing) {
            return;
        }
        if (result == HostConnection::ReadResult::Ended) {
            EndConnection(id);
            return;
        }
        // The parser belongs to the connection, so a message split over several reads is completed
        // by a later one.
        CProtocolParser& parser = connection->Parser();
        if (!parser.Feed(bytes.data(), bytes.size())) {
            // Input the parser rejects costs what it had gathered, but the connection stays open
            // and reading goes on.
            parser.Reset();
            continue;
        }
        for (const ServiceMessage& message : TakeMessages(parser, id, {}, BodyKey())) {
            Dispatch(message);
        }
    }
}

void ServiceHost::EndConnection(int id) {
    {
        std::lock_guard lock(m_mutex);
        if (const auto it = m_connections.find(id); it != m_connections.end()) {
            // Removed by hand before the entry goes: another thread may still hold the connection
            // and so keep its descriptor open, and epoll would go on reporting it.
            Unwatch(it->second->Fd());
            m_connections.erase(it);
        }
    }
    // The user's session must not keep pointing to the closed connection, or SendToUser() would
    // choose it and fail.
    m_directory.ForgetConnection(id);
    m_changed.Changed();
}

void ServiceHost::OnDatagram(const std::string& bytes, const sockaddr_in& source) {
    if (IsRawDatagram(bytes)) {
        Dispatch(RawMessage(bytes, source));
        return;
    }
    // A fresh parser for each datagram: it must hold whole envelopes, as nothing is carried over
    // to the next one.
    CProtocolParser parser;
    if (!parser.Feed(bytes.data(), bytes.size())) {
        return;
    }
    for (const ServiceMessage& message : TakeMessages(parser, 0, source, BodyKey())) {
        Dispatch(message);
    }
}

void ServiceHost::Dispatch(const ServiceMessage& message) {
    // The session is noted before the handlers run, so a handler can already reach the sender with
    // SendToUser(). Messages without a user name leave the directory alone.
    if (!message.userName.empty() && message.connection != 0) {
        m_directory.NoteConnection(message.userName, message.connection);
    } else if (!message.userName.empty()) {
        m_directory.NoteDatagramAddress(message.userName, message.source);
    }
    {
        std::lock_guard lock(m_mutex);
        m_received.push_back(message);
    }
    // Waiters wake before the handlers run, so a message seen in Received() may not have been
    // handled yet.
    m_changed.Changed();
    // Raw datagrams have no content type; their first two bytes serve as the name to look up in
    // the same table.
    RunHandlers(m_contentHandlers, message.raw ? message.bytes.substr(0, 2) : message.contentType, message);
    if (const std::string command = CommandOf(message); !command.empty()) {
        RunHandlers(m_commandHandlers, command, message);
    }
}

// Runs the handlers without the lock, so that they may call the host.
void ServiceHost::RunHandlers(const HandlerTable& table, const std::string& name, const ServiceMessage& message) {
    std::vector<Handler> handlers;
    {
        std::lock_guard lock(m_mutex);
        if (const auto it = table.find(name); it != table.end()) {
            // Copied, so a handler may register others during the loop; those apply from the next
            // lookup on.
            handlers = it->second;
        }
    }
    for (const Handler& handler : handlers) {
        handler(message);
    }
}

}  // namespace test
