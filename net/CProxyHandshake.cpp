/*
 * Talks a proxy into connecting to the server, over SOCKS5 or HTTP CONNECT, using the blocking
 * sends and reads of the connection it is given. For SOCKS5, `Socks5Handshake` must succeed before
 * `Socks5Connect` is called on the same connection. `HttpProxyConnect` runs the whole HTTP
 * exchange: a plain CONNECT, a second one with credentials after a 407, and a switch to tunnelling
 * for certain refusals. Replies are judged by their bytes more than by the result of the read,
 * since a proxy may answer and close at once.
 */
#include "net/CProxyHandshake.h"

#include "foundation/vocabulary/TextConvert.h"
#include "net/CTcpConnectionWin32.h"
#include "net/NetworkLog.h"

namespace {

// "HTTP/1.1 200" is exactly 12 characters; a shorter reply cannot hold a full status.
constexpr std::size_t kMinStatusLength = 12;
constexpr std::size_t kLoggedReplyLength = 500;
constexpr std::size_t kLoggedErrorLength = 80;
// The length of a SOCKS5 reply carrying an IPv4 address: 4 bytes of fixed fields, 4 of address and
// 2 of port.
constexpr std::size_t kSocksConnectReplyLength = 10;

// `length` counts UTF-8 bytes, as the cut is made before the conversion; a shorter text is taken
// whole.
std::wstring Excerpt(const std::string& text, std::size_t length) {
    return Utf8ToWide(std::string_view(text).substr(0, length));
}

}  // namespace

// The connection, the proxy settings and the server are kept by reference, so they must outlive
// this object.
CProxyHandshake::CProxyHandshake(CTcpConnectionWin32& connection, CClient* client, const ProxySettings& proxy,
                                 const CNetworkLocation& server, bool allowTunnel)
    : m_connection(connection), m_client(client), m_proxy(proxy), m_server(server), m_allowTunnel(allowTunnel) {}

ConnectionResult CProxyHandshake::Socks5Handshake() {
    m_connection.ResetStates();
    const std::string reply = Exchange(net::Socks5Greeting(m_proxy.authenticate));
    // The answer to a greeting is exactly two bytes, the version and the chosen method. An empty
    // reply, from a failed send or read, ends here too.
    if (reply.size() != 2 || reply[0] != 5) {
        return ConnectionResult::ProxyUnavailable;
    }
    if (reply[1] == 0x00) {
        return ConnectionResult::Success;
    }
    // Method 2 is user name and password. Any other value, such as 0xFF for "none acceptable",
    // cannot be carried on with.
    if (reply[1] != 0x02) {
        return ConnectionResult::ProxyAuthError;
    }
    // SOCKS5 gives each of the two a single length byte, so neither can exceed 255 bytes.
    const std::optional<ProxyBytes> credentials = net::Socks5Credentials(m_proxy.userName, m_proxy.password);
    if (!credentials) {
        net::LogNetwork(m_client, kLogError, L"PROXY: the user name or password is longer than SOCKS5 allows");
        return ConnectionResult::ProxyAuthError;
    }
    const std::string verdict = Exchange(*credentials);
    // The credentials exchange has its own version number, 1 rather than 5, and status 0 means
    // accepted. No answer at all counts as a refusal.
    const bool accepted = verdict.size() >= 2 && verdict[0] == 0x01 && verdict[1] == 0x00;
    return accepted ? ConnectionResult::Success : ConnectionResult::ProxyAuthError;
}

ConnectionResult CProxyHandshake::Socks5Connect() {
    m_connection.ResetStates();
    const std::optional<ProxyBytes> request = net::Socks5ConnectRequest(m_server);
    // A server that cannot be put into a request leaves the reply empty, which the length check
    // below turns into `ConnectionError`.
    const std::string reply = request ? Exchange(*request) : std::string();
    const bool connected = reply.size() >= kSocksConnectReplyLength && reply[0] == 5 && reply[1] == 0x00;
    return connected ? ConnectionResult::Success : ConnectionResult::ConnectionError;
}

ConnectionResult CProxyHandshake::HttpProxyConnect() {
    m_connection.ResetStates();
    const std::optional<std::string> target = net::ProxyTarget(m_server);
    if (!target) {
        net::LogNetwork(m_client, kLogError, L"PROXY: the server's name cannot go into a request");
        return ConnectionResult::ConnectionError;
    }
    // The first attempt carries no credentials, even when some are configured, so it can be logged
    // as it stands.
    const std::string request = net::HttpConnectRequest(*target, nullptr);
    const bool sent = SendBytes(request.data(), request.size());
    net::LogNetwork(m_client, kLogInfo, L"PROXY: Sent connect to proxy: '%s'", Utf8ToWide(request));
    if (!sent) {
        return ConnectionResult::ProxyUnavailable;
    }
    std::string reply;
    const ConnectionResult read = Receive(reply);
    if (!reply.empty()) {
        net::LogNetwork(m_client, kLogInfo, L"PROXY: Got connect reply(%d) %d bytes: '%s'", static_cast<int>(read),
                        reply.size(), Excerpt(reply, kLoggedReplyLength));
    }
    // Only the length decides here; the read result serves the log, so an answer followed by a
    // close is still evaluated.
    if (reply.size() < kMinStatusLength) {
        return ConnectionResult::ProxyUnavailable;
    }
    if (net::ProxyReplyStatus(reply) != 407) {
        return Evaluate(reply, ConnectionResult::ProxyUnavailable);
    }
    // Must come before the second CONNECT, or the rest of this answer would be read as the reply
    // to it.
    DrainAuthenticationRequest(reply);
    if (!m_proxy.authenticate) {
        return ConnectionResult::ProxyAuthError;
    }
    const ConnectionResult connected = ConnectAuthenticated(*target, reply);
    // `reply` now holds the second answer. Another 407 ends as `ProxyAuthError`, so there is no
    // third attempt.
    return connected == ConnectionResult::Success ? Evaluate(reply, ConnectionResult::ProxyAuthError) : connected;
}

// Reads the rest of a 407 answer, so that the authenticated request finds the connection clear of it.
void CProxyHandshake::DrainAuthenticationRequest(const std::string& reply) {
    const ProxyReplyLength length = net::MeasureProxyReply(reply);
    // Stays -1 when the answer does not give its body length.
    long remaining = -1;
    if (length.contentLength >= 0) {
        net::LogNetwork(m_client, kLogInfo, L"Parsed CL %dbytes, HTTP hdrs %dbytes", length.contentLength,
                        length.headerLength);
        // With 200 bytes of headers, a body of 1000 and 700 bytes already read, 500 remain. The
        // floor of 0 covers a reply that holds more than announced.
        remaining = std::max(length.contentLength + length.headerLength - static_cast<long>(reply.size()), 0L);
    }
    if (remaining == 0) {
        net::LogNetwork(m_client, kLogInfo, L"PROXY: further reading isn't required");
        return;
    }
    SharedBytes rest;
    std::size_t count = 0;
    // The bytes are read only to clear the connection; `rest` is dropped and its size logged.
    m_connection.ReadProxyReply(rest, count, remaining);
    net::LogNetwork(m_client, kLogInfo, L"PROXY: read %d bytes more", count);
}

// The CONNECT with Basic credentials; a proxy that closed the connection after its 407 is connected to again.
// Leaves the answer in `reply`.
ConnectionResult CProxyHandshake::ConnectAuthenticated(const std::string& target, std::string& reply) {
    const std::string credentials = m_proxy.userName + ":" + m_proxy.password;
    const std::string request = net::HttpConnectRequest(target, &credentials);
    const bool sent = SendBytes(request.data(), request.size());
    net::LogNetwork(m_client, kLogInfo, L"PROXY: Sent connect#2 to proxy: '%s'",
                    Utf8ToWide(net::RedactProxyAuthorization(request)));
    if (!sent) {
        // A failed send is taken as a sign that the proxy closed the connection after its 407, so
        // the request goes out once more on a new one.
        if (const ConnectionResult resent = ResendOnNewSocket(request); resent != ConnectionResult::Success) {
            return resent;
        }
    }
    // `reply` still holds the 407 answer and `Receive` appends, so without this the old status
    // would be evaluated again.
    reply.clear();
    ConnectionResult read = Receive(reply);
    // A send can succeed although the proxy has already closed its side; the close then shows only
    // here, as a read without bytes.
    if (read == ConnectionResult::ConnectionGracefullyClosed && reply.empty()) {
        if (const ConnectionResult resent = ResendOnNewSocket(request); resent != ConnectionResult::Success) {
            return resent;
        }
        read = Receive(reply);
    }
    if (!reply.empty()) {
        net::LogNetwork(m_client, kLogInfo, L"PROXY: Got reply#2(%d) %d bytes: '%s'", static_cast<int>(read),
                        reply.size(), Excerpt(reply, kLoggedReplyLength));
    }
    // Success means only that an answer long enough to evaluate came back; the caller checks its
    // status.
    return reply.size() < kMinStatusLength ? ConnectionResult::ProxyUnavailable : ConnectionResult::Success;
}

// `NetworkError` from reopening is passed on as it is, while every other failure, including a
// failed send, becomes `ConnectionError`.
ConnectionResult CProxyHandshake::ResendOnNewSocket(const std::string& request) {
    const ConnectionResult reopened = m_connection.ReopenToProxy();
    if (reopened == ConnectionResult::NetworkError) {
        return reopened;
    }
    if (reopened != ConnectionResult::Success || !SendBytes(request.data(), request.size())) {
        return ConnectionResult::ConnectionError;
    }
    return ConnectionResult::Success;
}

// The answer to CONNECT: 200 connects, 403, 405 and 502 turn to tunnelling, anything else gives `failure`.
ConnectionResult CProxyHandshake::Evaluate(const std::string& reply, ConnectionResult failure) {
    const int status = net::ProxyReplyStatus(reply);
    if (status == 200) {
        return ConnectionResult::Success;
    }
    net::LogNetwork(m_client, kLogError, L"Error from proxy: %s", Excerpt(reply, kLoggedErrorLength));
    // The caller's `failure` goes along because it is still the result when tunnelling is not
    // allowed.
    if (status == 403 || status == 405 || status == 502) {
        return FallBackToTunnel(failure);
    }
    return failure;
}

// Tunnelling sends every request on a fresh connection to the proxy.
ConnectionResult CProxyHandshake::FallBackToTunnel(ConnectionResult failure) {
    if (!m_allowTunnel) {
        net::LogNetwork(m_client, kLogError, L"PROXY: a TLS connection cannot be tunnelled through HTTP requests");
        return failure;
    }
    // From here the result of reopening replaces `failure`, and `m_tunnelled` is set only if the
    // proxy was reached again.
    const ConnectionResult reopened = m_connection.ReopenToProxy();
    m_tunnelled = reopened == ConnectionResult::Success;
    return reopened;
}

// The read result is dropped, so callers must check the length of the reply before looking at its
// bytes.
std::string CProxyHandshake::Exchange(const ProxyBytes& request) {
    std::string reply;
    if (SendBytes(request.data(), request.size())) {
        Receive(reply);
    }
    return reply;
}

bool CProxyHandshake::SendBytes(const void* bytes, std::size_t length) {
    const auto* begin = static_cast<const std::uint8_t*>(bytes);
    return m_connection.SendShared(MakeSharedBytes({begin, length}), length, false, true) == ConnectionResult::Success;
}

// Appends to `reply` and keeps whatever bytes arrived even when the read reports a failure or a
// close, so callers should look at both.
ConnectionResult CProxyHandshake::Receive(std::string& reply) {
    SharedBytes buffer;
    std::size_t size = 0;
    const ConnectionResult read = m_connection.Read(buffer, size, true);
    if (buffer && size > 0) {
        reply.append(reinterpret_cast<const char*>(buffer->data()), size);
    }
    return read;
}
