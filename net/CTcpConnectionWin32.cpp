/*
 * Carries a client's bytes to one server over a TCP socket, directly or through a proxy, with TLS
 * on top when asked for. A connect opens the socket, holds the proxy's conversation if there is
 * one, then does the TLS handshake and the certificate check. Sends go out as POST requests
 * through the proxy, blocking, or non-blocking with the unsent rest kept in m_pending until
 * IsSendFinished has pushed it out. Reads wait for the socket, fit the buffer to what has arrived
 * and receive once. Connect refuses an open socket, so Close comes before a connection is used
 * again.
 */
#include "net/CTcpConnectionWin32.h"

#include <algorithm>
#include <climits>

#include "client/CClient.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/NetworkAddressText.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/BrowserProxy.h"
#include "net/CConnectionSettings.h"
#include "net/CProxyHandshake.h"
#include "net/CTlsSession.h"
#include "net/ConnectWithEvents.h"
#include "net/GetAddrInf.h"
#include "net/NetworkLog.h"
#include "net/OpenSslErrors.h"
#include "net/ProxyRequests.h"
#include "net/ServerRealm.h"
#include "net/TlsHandshake.h"
#include "platform/inet/BrowserProxy.h"
#include "platform/kernel/Sync.h"

namespace {

constexpr plat::DWORD kReadWaitMs = 15000;
// Together with the poll count this gives a proxy 15 times 100 ms, about 1.5 s, for the rest of
// its reply.
constexpr plat::DWORD kProxyPollMs = 100;
constexpr int kProxyPolls = 15;
constexpr std::size_t kMaxBrowserProxyLength = 260;
// The socket and TLS calls take their length as an int, so a longer transfer would not survive the
// casts below.
constexpr std::size_t kMaxTransfer = INT_MAX;

// Serves plain sockets; a failed TLS read gives ServerError without coming here. Errors without a
// result of their own become ServerError too.
ConnectionResult ReceiveFailure(int error) {
    switch (error) {
        case plat::WSAETIMEDOUT:
            return ConnectionResult::ConnectionTimedOut;
        case plat::WSAECONNABORTED:
            return ConnectionResult::ConnectionAborted;
        case plat::WSAECONNRESET:
            return ConnectionResult::ConnectionReset;
        default:
            return ConnectionResult::ServerError;
    }
}

}  // namespace

CTcpConnectionWin32::CTcpConnectionWin32(CClient* client, bool tls) : m_client(client), m_socket(client), m_tls(tls) {}

CTcpConnectionWin32::~CTcpConnectionWin32() = default;

// Blocks until the connection is ready for use or has failed. An open socket is left untouched and
// answered with InProgress. TLS is negotiated last, so with a proxy it runs through the connection
// the proxy has made.
ConnectionResult CTcpConnectionWin32::Connect(const CNetworkLocation* location) {
    if (!location) {
        return ConnectionResult::UnknownServerError;
    }
    if (m_socket.IsOpen()) {
        return ConnectionResult::InProgress;
    }
    if (m_socket.Create(true) == plat::INVALID_SOCKET) {
        return ConnectionResult::NetworkError;
    }
    // Kept as a copy because ResolveServer writes the resolved address into it, and the proxy
    // handshake, the tunnel requests and the log texts read it later.
    m_server = *location;
    m_proxy = net::ReadProxySettings(m_client);
    const ConnectionResult connected = m_proxy.InUse() ? ConnectThroughProxy() : ConnectDirect();
    return connected == ConnectionResult::Success ? NegotiateTls() : connected;
}

// A proxy of a type that is neither SOCKS5 nor HTTP is taken for a plain forwarder: the connection goes on over
// the socket connected to it.
ConnectionResult CTcpConnectionWin32::ConnectThroughProxy() {
    const ConnectionResult connected = ConnectToProxy();
    if (connected != ConnectionResult::Success || m_proxy.GetKind() == ProxySettings::Kind::Other) {
        return connected;
    }
    return ProxyHandshake();
}

ConnectionResult CTcpConnectionWin32::ConnectToProxy() {
    sockaddr_in address{};
    if (!ResolveProxy(address)) {
        return ConnectionResult::ProxyUnavailable;
    }
    if (!ConnectWithEvents(m_socket, address)) {
        // The second attempt reuses the same socket; it is closed only after both have failed.
        if (!ConnectWithEvents(m_socket, address)) {
            net::LogNetwork(m_client, kLogError, L"Failed to connect to proxy server");
            m_socket.Close();
            return ConnectionResult::ProxyUnavailable;
        }
        net::LogNetwork(m_client, kLogInfo, L"Connected to proxy after second attempt");
    }
    return ConnectionResult::Success;
}

bool CTcpConnectionWin32::ResolveProxy(sockaddr_in& address) {
    if (GetAddrInf(foundation::ClientLogger(m_client), address, m_proxy.server, "80")) {
        return true;
    }
    net::LogNetwork(m_client, kLogError, L"Failed to resolve proxy server");
    return false;
}

// Closes just the socket. The class's own Close would also clear m_server, the target that the
// proxy is asked to connect to.
ConnectionResult CTcpConnectionWin32::ReopenToProxy() {
    m_socket.Close();
    if (m_socket.Create(true) == plat::INVALID_SOCKET) {
        return ConnectionResult::NetworkError;
    }
    return ConnectToProxy();
}

// The SOCKS5 greeting and CONNECT, or the HTTP CONNECT, on the socket connected to the proxy. A TLS connection
// never falls back to tunnelling, whose POST requests cannot carry the TLS handshake.
ConnectionResult CTcpConnectionWin32::ProxyHandshake() {
    CProxyHandshake handshake(*this, m_client, m_proxy, m_server, !m_tls);
    switch (m_proxy.GetKind()) {
        case ProxySettings::Kind::Socks5: {
            const ConnectionResult greeted = handshake.Socks5Handshake();
            return greeted == ConnectionResult::Success ? handshake.Socks5Connect() : greeted;
        }
        case ProxySettings::Kind::Http: {
            const ConnectionResult connected = handshake.HttpProxyConnect();
            // Set on success alone, and from then on Send wraps its bytes in POST requests. After
            // an accepted CONNECT it is false and bytes go out as they are.
            m_tunnel = connected == ConnectionResult::Success && handshake.IsTunnelled();
            return connected;
        }
        case ProxySettings::Kind::Other:
            break;
    }
    return ConnectionResult::ProxyAuthError;
}

// Tries the connection as the settings have it, then once more through the browser's proxy. If the
// second attempt fails as well, the caller gets the first result: a direct ConnectionError
// followed by ProxyUnavailable is reported as ConnectionError.
ConnectionResult CTcpConnectionWin32::ReadSystemProxySettings(const CNetworkLocation* location) {
    const ConnectionResult connected = Connect(location);
    if (connected == ConnectionResult::Success) {
        return connected;
    }
    const auto settings = m_client ? m_client->GetSettings() : nullptr;
    // An enabled proxy of the settings without the override flag is in charge, so its failure is
    // final. With no proxy enabled, or with the override already set, the browser's value is
    // looked up.
    if (!settings || (settings->GetProxyEnable() && !settings->GetProxyOverrideFlag())) {
        return connected;
    }
    std::string value;
    if (!plat::GetBrowserProxyServer(value)) {
        return connected;
    }
    value.resize(std::min(value.size(), kMaxBrowserProxyLength));
    const BrowserProxy proxy = net::ParseBrowserProxyValue(value);
    // These must be stored before the second Connect, which reads the proxy settings afresh.
    settings->SetProxyOverrideFlag(true);
    settings->SetAlternativeProxyType(proxy.type);
    settings->SetAlternativeProxyServer(proxy.server);
    return Connect(location) == ConnectionResult::Success ? ConnectionResult::Success : connected;
}

ConnectionResult CTcpConnectionWin32::ConnectDirect() {
    // Port 0 marks a location that has only its text so far. One that already has a port is used
    // without a lookup.
    if (m_server.address.sin_port == 0 && !ResolveServer()) {
        return ConnectionResult::UnknownServerError;
    }
    if (!ConnectWithEvents(m_socket, m_server.address)) {
        net::LogNetwork(m_client, kLogError, L"Failed to connect to server [%s]", ServerText());
        m_socket.Close();
        return ConnectionResult::ConnectionError;
    }
    return ConnectionResult::Success;
}

ConnectionResult CTcpConnectionWin32::NegotiateTls() {
    if (!m_tls) {
        return ConnectionResult::Success;
    }
    // The handshake waits on the socket itself, with its own time limits.
    if (!m_nonBlocking) {
        SetBlocking(false);
    }
    const bool handshaken = TlsConnect(m_socket);
    if (!m_nonBlocking) {
        SetBlocking(true);
    }
    if (!handshaken) {
        net::LogNetwork(m_client, kLogError, L"TLS handshake failed [%s]", ServerText());
    }
    // The certificate is checked only after a completed handshake. Either failure ends in
    // RefuseTls, so no open socket is left behind on which data could go out unverified.
    return handshaken && VerifyServer() ? ConnectionResult::Success : RefuseTls();
}

// The first call finds no open socket and prepares everything: socket, non-blocking mode,
// addresses and proxy settings. Later calls find it open, skip that part and ignore the location,
// advancing the same connect by one step each.
ConnectionResult CTcpConnectionWin32::ConnectAsync(const CNetworkLocation* location) {
    if (!m_socket.IsOpen()) {
        if (!location) {
            return ConnectionResult::UnknownServerError;
        }
        if (m_socket.Create(true) == plat::INVALID_SOCKET) {
            return ConnectionResult::NetworkError;
        }
        m_server = *location;
        if (!m_nonBlocking) {
            SetBlocking(false);
        }
        // Must come after the copy into m_server, whose address it fills in. ResolveServer closes
        // the socket itself when it fails, so the next call does not take it for a connect under
        // way.
        if (m_server.address.sin_port == 0 && !ResolveServer()) {
            return ConnectionResult::UnknownServerError;
        }
        // Cleared first because a port other than 0 is what tells this and the later steps that
        // the connect goes through a proxy.
        m_proxyAddress = sockaddr_in{};
        m_proxy = net::ReadProxySettings(m_client);
        if (m_proxy.InUse() && !ResolveProxy(m_proxyAddress)) {
            return ConnectionResult::ProxyUnavailable;
        }
    }
    // TLS is negotiated with the server, never with the proxy: through a proxy it follows the proxy's handshake.
    const bool proxied = m_proxyAddress.sin_port != 0;
    const ConnectionResult result =
        m_socket.AsyncConnectStep(proxied ? m_proxyAddress : m_server.address, m_tls && !proxied);
    if (result == ConnectionResult::InProgress) {
        return result;
    }
    if (result != ConnectionResult::Success) {
        net::LogNetwork(m_client, kLogError, L"Async connect to server [%s] has failed [%d]", ServerText(),
                        static_cast<int>(result));
        m_socket.Close();
        // Through a proxy, the step that failed was the connect to the proxy and not to the
        // server, so the result says so.
        return proxied ? ConnectionResult::ProxyUnavailable : result;
    }
    if (proxied) {
        // The proxy's conversation runs on the blocking socket, the TLS handshake after it in its own mode.
        SetBlocking(true);
        const ConnectionResult handshaken = ProxyHandshake();
        return handshaken == ConnectionResult::Success ? NegotiateTls() : handshaken;
    }
    // On the direct path the socket's connect steps have already included the TLS handshake, so
    // only the certificate check is left.
    if (m_tls && !VerifyServer()) {
        net::LogNetwork(m_client, kLogError, L"TLS handshake failed [%s]", ServerText());
        return RefuseTls();
    }
    // Undoes the switch made in the first step, so that the connection is handed over in blocking
    // mode.
    if (!m_nonBlocking) {
        SetBlocking(true);
    }
    return ConnectionResult::Success;
}

bool CTcpConnectionWin32::ResolveServer() {
    if (GetAddrInf(foundation::ClientLogger(m_client), m_server.address, m_server.text, "")) {
        return true;
    }
    net::LogNetwork(m_client, kLogError, L"Failed to resolve server [%s]", Utf8ToWide(m_server.text));
    m_socket.Close();
    return false;
}

bool CTcpConnectionWin32::VerifyServer() {
    return m_socket.VerifyPeer(net::GetServerRealm());
}

// Collects the OpenSSL errors before closing the socket, and gives TlsError whether the handshake
// or the certificate check failed.
ConnectionResult CTcpConnectionWin32::RefuseTls() {
    if (const std::string errors = CollectOpenSslErrors(); !errors.empty()) {
        net::LogNetwork(m_client, kLogError, L"TLS errors: %s", Utf8ToWide(errors));
    }
    m_socket.Close();
    return ConnectionResult::TlsError;
}

// Returns the connection to its unconnected state. The read and send states are not touched here;
// ResetStates clears those.
void CTcpConnectionWin32::Close() {
    m_socket.Close();
    m_server = CNetworkLocation{};
    // A send still pending belonged to the closed socket: its rest must never reach the next one.
    m_pending = PendingSend{};
    m_nonBlocking = false;
    m_tunnel = false;
}

// Only the first location is considered. Being asked for the server already in use is answered
// with UnknownServerError and the connection stays as it is; otherwise the old socket is closed
// before the new connect, so a failure leaves no old connection to return to.
ConnectionResult CTcpConnectionWin32::Reconnect(const CNetworkLocation* locations, std::size_t count) {
    if (!locations || count == 0 || CConnectionSettings::Equals(locations[0], m_server)) {
        return ConnectionResult::UnknownServerError;
    }
    Close();
    return Connect(&locations[0]);
}

// Gives the server, including an address filled in by a lookup, even when the socket itself is
// connected to a proxy.
void CTcpConnectionWin32::GetAddress(CNetworkLocation& location) {
    location = m_server;
}

bool CTcpConnectionWin32::IsConnected() {
    return m_socket.IsOpen();
}

bool CTcpConnectionWin32::IsReadOk() {
    return m_readState == ConnectionResult::Success;
}

// More than a query: while a send is in progress, each call pushes out another part of it, so it
// has to be called repeatedly for the send to finish. With 1000 bytes of which the socket took
// 400, the next call starts at offset 400 with 600 left, and returns true once those are taken.
bool CTcpConnectionWin32::IsSendFinished() {
    if (m_sendState == ConnectionResult::InProgress) {
        if (m_pending.buffer) {
            const PendingSend pending = m_pending;
            m_sendState = AsyncSend(pending.buffer, pending.offset, pending.length);
        } else {
            net::LogNetwork(m_client, kLogError, L"CTcpConnectionWin32::IsSendFinished: inconsistent connection state");
            m_sendState = ConnectionResult::NetworkError;
        }
    }
    return m_sendState == ConnectionResult::Success;
}

// Read hands back its failures as its result and does not store them in m_readState, so callers
// should check that result as well.
bool CTcpConnectionWin32::IsReadFailed() {
    if (!m_socket.IsOpen()) {
        net::LogNetwork(m_client, kLogError, L"tcp:irf invsocket");
        return true;
    }
    return m_readState != ConnectionResult::Success && m_readState != ConnectionResult::InProgress;
}

bool CTcpConnectionWin32::IsSendFailed() {
    return m_sendState != ConnectionResult::Success && m_sendState != ConnectionResult::InProgress;
}

// Picks the way out for the bytes and records the result in m_sendState for IsSendFinished and
// IsSendFailed. The refusals ahead of that leave the state alone, so the returned value is what
// tells of them. An empty send succeeds without needing a socket.
ConnectionResult CTcpConnectionWin32::Send(const SharedBytes& buffer, std::size_t offset, std::size_t length, bool,
                                           bool blocking) {
    if (!buffer || length == 0) {
        return ConnectionResult::Success;
    }
    if (!m_socket.IsOpen()) {
        net::LogNetwork(m_client, kLogError, L"CTcpConn::Send::invsocket");
        return ConnectionResult::NetworkError;
    }
    // Subtracting instead of adding keeps the check from overflowing. For a buffer of 100 bytes
    // and offset 90, a length of 20 is refused because only 10 remain.
    if (offset > buffer->size() || length > buffer->size() - offset || length > kMaxTransfer) {
        net::LogNetwork(m_client, kLogError, L"CTcpConn::Send: %u bytes at %u are outside the buffer", length, offset);
        return ConnectionResult::NetworkError;
    }
    // Comes before the choice of mode: a tunnelled send goes straight to the socket, whatever the
    // caller asked for with the blocking flag.
    if (m_tunnel && net::IsProxyEnabled(m_client)) {
        m_sendState = SendTunnelled(buffer->data() + offset, length);
        return m_sendState;
    }
    if (blocking) {
        if (m_nonBlocking) {
            net::LogNetwork(m_client, kLogError, L"CTcpConn::Send: socket is in non-blocking mode");
            SetBlocking(true);
            m_nonBlocking = false;
        }
        m_sendState = SendBlocking(buffer->data() + offset, length);
        return m_sendState;
    }
    // The mode is set before the first write, so that a full socket answers at once instead of
    // holding the thread.
    SetBlocking(false);
    m_nonBlocking = true;
    if (m_pending.buffer) {
        net::LogNetwork(m_client, kLogError, L"CTcpConn::Send: connection still has %d bytes peding", m_pending.length);
        m_pending = PendingSend{};
    }
    m_sendState = AsyncSend(buffer, offset, length);
    return m_sendState;
}

ConnectionResult CTcpConnectionWin32::SendShared(const SharedBytes& buffer, std::size_t length, bool expectReply,
                                                 bool blocking) {
    return Send(buffer, 0, length, expectReply, blocking);
}

ConnectionResult CTcpConnectionWin32::SendBlocking(const std::uint8_t* bytes, std::size_t length) {
    // The bytes must pass through the session whenever there is one; writing to the socket
    // directly would put plain text into the encrypted stream.
    if (CTlsSession* tls = m_socket.GetTlsSession()) {
        int error = 0;
        const int written = tls->Write(bytes, static_cast<int>(length), error);
        if (written <= 0) {
            net::LogNetwork(m_client, kLogError, L"CTcpConn::Send::SSL_write#err:%d:%d", written, error);
            return ConnectionResult::ServerError;
        }
        return ConnectionResult::Success;
    }
    if (plat::send(m_socket.Handle(), bytes, static_cast<int>(length), 0) == plat::SOCKET_ERROR) {
        net::LogNetwork(m_client, kLogError, L"CTcpConn::Send::send#3GLE:%x", plat::WSAGetLastError());
        return ConnectionResult::ServerError;
    }
    return ConnectionResult::Success;
}

// One POST request through the proxy carrying the bytes, header and bytes in one gathered send.
ConnectionResult CTcpConnectionWin32::SendTunnelled(const std::uint8_t* bytes, std::size_t length) {
    const std::string header = net::TunnelRequestHeader(net::ProxyTarget(m_server).value_or(std::string()), length);
    const plat::WSABUF pieces[] = {{header.size(), header.data()}, {length, reinterpret_cast<const char*>(bytes)}};
    if (plat::WSASend(m_socket.Handle(), pieces, 2, nullptr, 0) == plat::SOCKET_ERROR) {
        net::LogNetwork(m_client, kLogError, L"CTcpConn::Send::WSASend#2GLE:%x", plat::WSAGetLastError());
        return ConnectionResult::ServerError;
    }
    return ConnectionResult::Success;
}

// Sends what the socket takes now and keeps the rest, sharing the caller's buffer, for IsSendFinished.
ConnectionResult CTcpConnectionWin32::AsyncSend(SharedBytes buffer, std::size_t offset, std::size_t length) {
    const std::optional<std::size_t> sent = WriteSome(buffer->data() + offset, length);
    if (!sent) {
        return ConnectionResult::ServerError;
    }
    // Also covers a socket that took nothing: the rest is then the whole range at the same offset.
    // Holding the shared buffer keeps the bytes alive after the caller lets go, and gives a TLS
    // write that is tried again the same bytes, as OpenSSL expects.
    if (*sent < length) {
        m_pending = PendingSend{std::move(buffer), offset + *sent, length - *sent};
        return ConnectionResult::InProgress;
    }
    // Everything is out, so the rest is cleared and blocking mode returns for the blocking sends
    // and reads that may follow.
    m_pending = PendingSend{};
    SetBlocking(true);
    m_nonBlocking = false;
    return ConnectionResult::Success;
}

// The count of bytes the non-blocking socket took (0 when it takes none now), or nothing after a failure.
std::optional<std::size_t> CTcpConnectionWin32::WriteSome(const std::uint8_t* bytes, std::size_t length) {
    if (CTlsSession* tls = m_socket.GetTlsSession()) {
        int error = 0;
        const int written = tls->Write(bytes, static_cast<int>(length), error);
        if (written > 0) {
            return static_cast<std::size_t>(written);
        }
        // The session only needs the socket to become ready, which is no failure: reporting 0
        // bytes makes AsyncSend keep the data for another try.
        if (written < 0 && net::IsSslWait(error)) {
            return 0;
        }
        net::LogNetwork(m_client, kLogError, L"CTcpConn::AsyncSend::SSL_write:%d/%d", written, error);
        return std::nullopt;
    }
    const int written = plat::send(m_socket.Handle(), bytes, static_cast<int>(length), 0);
    if (written > 0) {
        return static_cast<std::size_t>(written);
    }
    const int error = plat::WSAGetLastError();
    if (written == plat::SOCKET_ERROR && error == plat::WSAEWOULDBLOCK) {
        return 0;
    }
    net::LogNetwork(m_client, kLogError, L"CTcpConn::AsyncSend::send:%x", error);
    return std::nullopt;
}

// Without `wait` nothing is read: the read state becomes Success, and the buffer and size stay as
// they were. With it, `size` is the usable room on entry and the count received on return. Success
// with size 0 means that nothing came within 15 s, while an ended stream gives
// ConnectionGracefullyClosed.
ConnectionResult CTcpConnectionWin32::Read(SharedBytes& buffer, std::size_t& size, bool wait) {
    if (!wait) {
        m_readState = ConnectionResult::Success;
        return ConnectionResult::Success;
    }
    if (!m_socket.IsOpen()) {
        size = 0;
        net::LogNetwork(m_client, kLogError, L"CTcpConn::Read::invsocket");
        return ConnectionResult::NetworkError;
    }
    CTlsSession* tls = m_socket.GetTlsSession();
    // Bytes the session has already decrypted no longer make the socket readable, so waiting for
    // the socket could last the full 15 s with data at hand.
    const int decrypted = tls ? tls->Pending() : 0;
    if (decrypted <= 0 && plat::WaitForSocket(m_socket.Handle(), plat::SocketWait::Read, kReadWaitMs) != 1) {
        size = 0;
        return ConnectionResult::Success;
    }
    unsigned long available = 0;
    plat::ioctlsocket(m_socket.Handle(), FIONREAD, &available);
    // A socket that is readable with nothing to count has ended or failed: reading one byte tells which.
    const std::size_t wanted =
        std::max<std::size_t>(available != 0 ? available : static_cast<std::size_t>(std::max(decrypted, 0)), 1);
    // The caller's buffer is kept when it can hold what has arrived and is replaced otherwise.
    // With room for 4096 bytes, 1000 waiting bytes are read into it; 10000 waiting bytes get a new
    // buffer of exactly that size, so the caller must go on with the buffer it gets back.
    const std::size_t capacity = buffer ? std::min(size, buffer->size()) : 0;
    if (capacity < wanted) {
        buffer = MakeSharedBytesOfSize(wanted);
        size = wanted;
    } else {
        size = std::min(capacity, kMaxTransfer);
    }
    return Receive(buffer->data(), size);
}

// Makes one receive of at most `size` bytes and sets `size` to the count, which may be smaller. It
// is 0 after a failure or the end of the stream.
ConnectionResult CTcpConnectionWin32::Receive(std::uint8_t* bytes, std::size_t& size) {
    int count = 0;
    if (CTlsSession* tls = m_socket.GetTlsSession()) {
        int error = 0;
        count = tls->Read(bytes, static_cast<int>(size), error);
        if (count < 0) {
            net::LogNetwork(m_client, kLogError, L"CTcpConn::Read::SSL_read#err:%d:%d", count, error);
            size = 0;
            return ConnectionResult::ServerError;
        }
    } else {
        // Reached when there is no TLS session. The error code is fetched right after the call,
        // before logging or other work could replace it.
        count = plat::recv(m_socket.Handle(), bytes, static_cast<int>(size), 0);
        if (count == plat::SOCKET_ERROR) {
            const int error = plat::WSAGetLastError();
            net::LogNetwork(m_client, kLogError, L"CTcpConn::Read::recvGLE:%x / %d", error, count);
            size = 0;
            return ReceiveFailure(error);
        }
    }
    if (count == 0) {
        net::LogNetwork(m_client, kLogInfo, L"Tcp conn has been closed");
        size = 0;
        return ConnectionResult::ConnectionGracefullyClosed;
    }
    size = static_cast<std::size_t>(count);
    return ConnectionResult::Success;
}

// Reads the socket directly, not through a TLS session, since the proxy's conversation comes
// before TLS. `bytes` is replaced only when something came, so callers go by `count`.
void CTcpConnectionWin32::ReadProxyReply(SharedBytes& bytes, std::size_t& count, long expected) {
    count = 0;
    if (!m_socket.IsOpen()) {
        net::LogNetwork(m_client, kLogError, L"CTcpConn::ReadProxyReply::invsocket");
        return;
    }
    if (plat::WaitForSocket(m_socket.Handle(), plat::SocketWait::Read, kReadWaitMs) != 1) {
        net::LogNetwork(m_client, kLogError, L"CTcpConn::ReadProxyReply -  can't read from socket");
        return;
    }
    std::vector<std::uint8_t> received;
    bool open = ReadAvailable(received);
    // The polls are counted over the whole reply and new bytes do not restart them. With no
    // expected length, an open socket is therefore watched for all 15 polls.
    for (int polls = 0;; ++polls) {
        // Only an exact match ends the wait early. With 10 bytes expected, 6 received keep the
        // loop going until the other 4 arrive.
        if (expected > 0 && received.size() == static_cast<std::size_t>(expected)) {
            net::LogNetwork(m_client, kLogInfo, L"PROXY: succ read %d bytes reply bytes ", received.size());
            break;
        }
        // Checked after the length, so a complete reply counts as such even if the proxy closed
        // the socket behind it. Bytes that came before the end are still handed over.
        if (!open || polls == kProxyPolls) {
            break;
        }
        plat::Sleep(kProxyPollMs);
        open = ReadAvailable(received);
    }
    if (received.empty()) {
        net::LogNetwork(m_client, kLogError, L"CTcpConn::ReadProxyReply -  can't read buffered data from socket");
        return;
    }
    count = received.size();
    bytes = MakeSharedBytes(received);
}

// Appends every byte the socket holds now; false once the socket ended or failed.
bool CTcpConnectionWin32::ReadAvailable(std::vector<std::uint8_t>& received) {
    while (plat::WaitForSocket(m_socket.Handle(), plat::SocketWait::Read, 0) == 1) {
        unsigned long available = 0;
        plat::ioctlsocket(m_socket.Handle(), FIONREAD, &available);
        // Readable with nothing to count: reading one byte tells the end or the failure.
        const std::size_t offset = received.size();
        // Grows the list for what is waiting and then cuts it to what really came: 10 bytes held
        // and 5 waiting make 15, and if 3 are received it ends at 13. After an error the count is
        // taken as 0, so the earlier bytes remain.
        received.resize(offset + std::max<unsigned long>(available, 1));
        const int count =
            plat::recv(m_socket.Handle(), received.data() + offset, static_cast<int>(received.size() - offset), 0);
        received.resize(offset + static_cast<std::size_t>(std::max(count, 0)));
        if (count == plat::SOCKET_ERROR) {
            net::LogNetwork(m_client, kLogError, L"CTcpConn::ReadProxyReply::recvGLE:%x / %d", plat::WSAGetLastError(),
                            count);
        }
        if (count <= 0) {
            return false;
        }
    }
    return true;
}

void CTcpConnectionWin32::ResetStates() {
    m_readState = ConnectionResult::Success;
    m_sendState = ConnectionResult::Success;
}

std::string CTcpConnectionWin32::GetName() {
    return {};
}

void CTcpConnectionWin32::SetName(const std::string&) {}

std::string CTcpConnectionWin32::NewRequestId() {
    return {};
}

// Ignored here: the waits of this class use their own fixed limits.
void CTcpConnectionWin32::SetTimeout(plat::DWORD) {}

// Counts the bytes waiting on the socket itself. Bytes already decrypted in a TLS session are not
// included; CheckReadReady looks at those too.
bool CTcpConnectionWin32::HasPendingData() {
    unsigned long available = 0;
    return m_socket.IsOpen() && plat::ioctlsocket(m_socket.Handle(), FIONREAD, &available) == 0 && available > 0;
}

void CTcpConnectionWin32::Abort() {}

plat::SOCKET CTcpConnectionWin32::GetSocket() {
    return m_socket.Handle();
}

plat::SOCKET CTcpConnectionWin32::GetReadSocket() {
    return m_socket.Handle();
}

CTlsSession* CTcpConnectionWin32::GetTlsSession() {
    return m_socket.GetTlsSession();
}

bool CTcpConnectionWin32::HasSocket() {
    return m_socket.IsOpen();
}

bool CTcpConnectionWin32::IsTcp() {
    return true;
}

// Asks without waiting whether a read would find something. The session comes first because its
// decrypted bytes do not show on the socket. A stream ended by the peer also counts as ready, and
// the read that follows then reports the end.
bool CTcpConnectionWin32::CheckReadReady() {
    if (CTlsSession* tls = m_socket.GetTlsSession(); tls && tls->Pending() > 0) {
        return true;
    }
    if (!m_socket.IsOpen()) {
        net::LogNetwork(m_client, kLogError, L"CTcpConn::CheckReadReady::invsocket");
        return false;
    }
    return plat::WaitForSocket(m_socket.Handle(), plat::SocketWait::Read, 0) == 1;
}

// Takes effect at the next connect. Sends and reads go by the session the socket holds, so an
// established connection does not change.
void CTcpConnectionWin32::SetTls(bool tls) {
    m_tls = tls;
}

bool CTcpConnectionWin32::IsTls() {
    return m_tls;
}

// Switches the socket alone. m_nonBlocking is left to the callers, which lets the handshakes
// change the mode for a while without marking a send as under way.
void CTcpConnectionWin32::SetBlocking(bool blocking) {
    unsigned long nonBlocking = blocking ? 0 : 1;
    plat::ioctlsocket(m_socket.Handle(), FIONBIO, &nonBlocking);
}

std::wstring CTcpConnectionWin32::ServerText() const {
    return Utf8ToWide(FormatAddress(m_server.address, m_server.rank, m_server.tcp, false));
}
