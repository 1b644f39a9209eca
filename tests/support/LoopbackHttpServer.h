#pragma once

#include <openssl/ssl.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/TestCertificateAuthority.h"

namespace test {

// One request as the server read it.
struct HttpRequestRecord {
    std::string method;
    // As sent: a path, or an absolute URL when the client took the server for a proxy.
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The first header of that name (ignoring case); empty when there is none.
    std::string Header(std::string_view name) const;
    bool HasHeader(std::string_view name) const;
};

// The request line and headers of `head` (without the blank line that ends them) into `request`; false when
// malformed. SSDP sends its requests in the same form, one to a datagram.
bool ParseHead(std::string_view head, HttpRequestRecord& request);

// What the server does with one request.
struct HttpReply {
    enum class Mode {
        // Status, headers, Content-Length and the body.
        Normal,
        // No Content-Length: the body ends when the connection closes.
        ToClose,
        // Announces `announcedLength` bytes, sends the body and closes.
        ShortBody,
        // Closes the connection without answering.
        Drop,
        // Answers nothing until ReleaseStalls or the server's end.
        Stall,
        // Answers normally once ReleaseStalls was called (or the server ends).
        Hold,
        // Sends the headers announcing `announcedLength` bytes, then stalls.
        StallBody,
    };

    int status = 200;
    std::string reason = "OK";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    Mode mode = Mode::Normal;
    std::size_t announcedLength = 0;
};

HttpReply TextReply(std::string body, int status = 200);
// A redirect with a Location header.
HttpReply RedirectReply(const std::string& location, int status = 302);
// A proxy's 407 and a server's 401, each asking for Basic credentials.
HttpReply ProxyChallengeReply();
HttpReply ServerChallengeReply();

// The proxy credentials of the tests, and their Proxy-Authorization value.
constexpr const char* kProxyUser = "alice";
constexpr const char* kProxyPassword = "s3cret";
constexpr const char* kProxyBasicCredentials = "Basic YWxpY2U6czNjcmV0";

// An HTTP server on a loopback port, or an HTTPS one with `tls`, answering every request with what its handler
// returns, one request per connection. The handler runs on the connection's own thread. It may also stand in for a
// proxy: a request for an absolute URL arrives with that URL as its target.
class LoopbackHttpServer {
public:
    using Handler = std::function<HttpReply(const HttpRequestRecord&)>;

    explicit LoopbackHttpServer(Handler handler, std::optional<TlsIdentity> tls = std::nullopt);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    std::uint16_t Port() const { return m_port; }
    // "127.0.0.1:port".
    std::string Authority() const;
    // "http://127.0.0.1:port" or "https://..." followed by `path`.
    std::string Url(std::string_view path = "/") const;

    std::vector<HttpRequestRecord> Requests() const;
    std::size_t RequestCount() const;
    // Connections accepted, including those whose TLS handshake failed.
    std::size_t ConnectionCount() const;
    // Waits in real time, up to a generous bound, until `count` requests have arrived.
    bool WaitForRequests(std::size_t count) const;
    // Ends every stalled answer by closing its connection.
    void ReleaseStalls();

private:
    class Connection;

    void AcceptLoop();
    void Serve(int socket);
    void Answer(Connection& connection, const HttpReply& reply);
    void WaitForRelease();

    Handler m_handler;
    std::shared_ptr<SSL_CTX> m_tls;
    int m_listener = -1;
    std::uint16_t m_port = 0;
    std::thread m_acceptThread;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<std::thread> m_threads;
    std::set<int> m_openSockets;
    std::vector<HttpRequestRecord> m_requests;
    std::size_t m_connections = 0;
    bool m_released = false;
    bool m_stopping = false;
};

}  // namespace test
