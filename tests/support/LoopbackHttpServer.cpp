/*
 * Serves scripted HTTP or HTTPS replies on a loopback port. The accept thread starts one thread
 * per connection, which does the handshake, reads one request, records it, asks the handler for a
 * reply and sends it in the way the reply's mode says. One mutex guards the records, the open
 * sockets and the stop and release flags, and one condition variable announces changes to them.
 * Stalled answers sleep on that variable until ReleaseStalls or the destructor wakes them.
 */
#include "tests/support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <stdexcept>

namespace test {
namespace {

constexpr std::size_t kMaxHead = 64 * 1024;
constexpr auto kWaitBound = std::chrono::seconds(20);

bool EqualNoCase(std::string_view a, std::string_view b) {
    // The four-iterator form returns false for different lengths. The casts matter because
    // std::tolower is undefined for negative char values.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::string_view Trim(std::string_view text) {
    // Carriage returns count as blanks too. A text of nothing but blanks gives an empty view,
    // which also keeps the subtraction below from working on npos.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

bool ParseHead(std::string_view head, HttpRequestRecord& request) {
    auto lineEnd = head.find("\r\n");
    const std::string_view requestLine = head.substr(0, lineEnd);
    const auto firstSpace = requestLine.find(' ');
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 2 characters from 4.
    // Without a first space, npos + 1 wraps to 0 and this search finds nothing either, so the
    // check below covers both.
    const auto secondSpace = requestLine.find(' ', firstSpace + 1);
    if (firstSpace == std::string_view::npos || secondSpace == std::string_view::npos) {
        return false;
    }
    request.method = std::string(requestLine.substr(0, firstSpace));
    request.target = std::string(requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1));
    // Each round drops the line just handled with its CRLF. The last header has no CRLF, as the
    // caller cut it off; lineEnd is then npos, the line is the whole rest, and the loop ends after
    // storing it.
    while (lineEnd != std::string_view::npos) {
        head.remove_prefix(lineEnd + 2);
        lineEnd = head.find("\r\n");
        const std::string_view line = head.substr(0, lineEnd);
        const auto colon = line.find(':');
        if (colon != std::string_view::npos) {
            request.headers.emplace_back(std::string(Trim(line.substr(0, colon))),
                                         std::string(Trim(line.substr(colon + 1))));
        }
    }
    return true;
}

std::string HttpRequestRecord::Header(std::string_view name) const {
    for (const auto& [headerName, value] : headers) {
        if (EqualNoCase(headerName, name)) {
            return value;
        }
    }
    return {};
}

bool HttpRequestRecord::HasHeader(std::string_view name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& header) { return EqualNoCase(header.first, name); });
}

HttpReply TextReply(std::string body, int status) {
    HttpReply reply;
    reply.status = status;
    reply.reason = status == 200 ? "OK" : "Status";
    reply.body = std::move(body);
    return reply;
}

HttpReply RedirectReply(const std::string& location, int status) {
    HttpReply reply = TextReply("moved", status);
    // Replaces the "Status" that TextReply gives to codes other than 200, whatever redirect status
    // was asked for.
    reply.reason = "Found";
    reply.headers.emplace_back("Location", location);
    return reply;
}

HttpReply ProxyChallengeReply() {
    HttpReply reply = TextReply("authenticate first", 407);
    reply.headers.emplace_back("Proxy-Authenticate", "Basic realm=\"test\"");
    return reply;
}

HttpReply ServerChallengeReply() {
    HttpReply reply = TextReply("who are you", 401);
    reply.headers.emplace_back("WWW-Authenticate", "Basic realm=\"server\"");
    return reply;
}

// One accepted socket, plain or TLS; the socket itself belongs to the server.
class LoopbackHttpServer::Connection {
public:
    Connection(int socket, SSL_CTX* tls) : m_socket(socket) {
        if (tls) {
            m_ssl = SSL_new(tls);
            // SSL_set_fd does not hand over ownership: SSL_free leaves the socket open, and Serve
            // closes it.
            SSL_set_fd(m_ssl, socket);
        }
    }

    ~Connection() {
        if (m_ssl) {
            // A clean TLS close, so that a body read to the end of the connection ends without error.
            if (m_handshaken) {
                SSL_shutdown(m_ssl);
            }
            SSL_free(m_ssl);
        }
    }

    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool Handshake() {
        // A plain connection has nothing to negotiate and counts as done.
        m_handshaken = !m_ssl || SSL_accept(m_ssl) == 1;
        return m_handshaken;
    }

    // Bytes read; 0 at the end or on failure.
    std::size_t Read(char* buffer, std::size_t size) {
        if (m_ssl) {
            const int read = SSL_read(m_ssl, buffer, static_cast<int>(size));
            return read > 0 ? static_cast<std::size_t>(read) : 0;
        }
        const ssize_t read = ::recv(m_socket, buffer, size, 0);
        return read > 0 ? static_cast<std::size_t>(read) : 0;
    }

    bool Write(std::string_view data) {
        while (!data.empty()) {
            // Either call may take only part of the data, so the loop goes on with the rest. It
            // does not run for empty data, so SSL_write is never asked to send 0 bytes.
            const long written = m_ssl ? SSL_write(m_ssl, data.data(), static_cast<int>(data.size()))
                                       : ::send(m_socket, data.data(), data.size(), MSG_NOSIGNAL);
            if (written <= 0) {
                return false;
            }
            data.remove_prefix(static_cast<std::size_t>(written));
        }
        return true;
    }

    // The next request, or nothing when the client sent none that parses.
    std::optional<HttpRequestRecord> ReadRequest() {
        std::string data;
        char buffer[4096];
        std::size_t headEnd;
        // Searches all the data again after each read, so a blank line split between two reads is
        // still found.
        while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
            const std::size_t read = Read(buffer, sizeof buffer);
            // The size is checked before appending, so the data can pass the 65536 bytes by one
            // read of up to 4096 before the next round gives up.
            if (read == 0 || data.size() > kMaxHead) {
                return std::nullopt;
            }
            data.append(buffer, read);
        }
        HttpRequestRecord request;
        if (!ParseHead(std::string_view(data).substr(0, headEnd), request)) {
            return std::nullopt;
        }
        const std::string length = request.Header("Content-Length");
        const std::size_t bodyLength = length.empty() ? 0 : std::stoul(length);
        // The reads above may already have taken part of the body. With a Content-Length of 10 and
        // 4 bytes here, the loop below reads on until there are at least 10; without the header,
        // the body is just what came along with the head.
        request.body = data.substr(headEnd + 4);
        while (request.body.size() < bodyLength) {
            const std::size_t read = Read(buffer, sizeof buffer);
            if (read == 0) {
                return std::nullopt;
            }
            request.body.append(buffer, read);
        }
        return request;
    }

private:
    int m_socket;
    SSL* m_ssl = nullptr;
    bool m_handshaken = false;
};

LoopbackHttpServer::LoopbackHttpServer(Handler handler, std::optional<TlsIdentity> tls)
    : m_handler(std::move(handler)) {
    // Applies to the whole process. Plain sends pass MSG_NOSIGNAL, but SSL_write has no such flag,
    // and a client that closed early would otherwise kill the test.
    std::signal(SIGPIPE, SIG_IGN);
    if (tls) {
        m_tls.reset(SSL_CTX_new(TLS_server_method()), SSL_CTX_free);
        SSL_CTX_use_certificate(m_tls.get(), tls->certificate.get());
        SSL_CTX_use_PrivateKey(m_tls.get(), tls->key.get());
    }
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The port is still 0 here, so the system picks a free one, and getsockname writes it back
    // into `address` for m_port.
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(m_listener, 64) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        throw std::runtime_error("the loopback server cannot listen");
    }
    m_port = ntohs(address.sin_port);
    // Started last, as the loop uses m_listener and m_tls at once.
    m_acceptThread = std::thread(&LoopbackHttpServer::AcceptLoop, this);
}

LoopbackHttpServer::~LoopbackHttpServer() {
    {
        // The flag and the shutdowns share one lock with AcceptLoop: a socket is either in the set
        // and shut down here, or accepted later and closed there. The shutdown wakes threads
        // blocked in a read or write; the notification below wakes those in WaitForRelease.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        for (const int socket : m_openSockets) {
            ::shutdown(socket, SHUT_RDWR);
        }
    }
    m_changed.notify_all();
    ::shutdown(m_listener, SHUT_RDWR);
    // Joined first, because this thread adds to m_threads; after that the vector no longer changes
    // and can be walked without the lock. Holding the lock while joining would deadlock, since
    // Serve takes it to finish.
    m_acceptThread.join();
    ::close(m_listener);
    for (auto& thread : m_threads) {
        thread.join();
    }
}

std::string LoopbackHttpServer::Authority() const {
    return "127.0.0.1:" + std::to_string(m_port);
}

std::string LoopbackHttpServer::Url(std::string_view path) const {
    return (m_tls ? "https://" : "http://") + Authority() + std::string(path);
}

std::vector<HttpRequestRecord> LoopbackHttpServer::Requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::size_t LoopbackHttpServer::RequestCount() const {
    std::lock_guard lock(m_mutex);
    return m_requests.size();
}

std::size_t LoopbackHttpServer::ConnectionCount() const {
    std::lock_guard lock(m_mutex);
    return m_connections;
}

bool LoopbackHttpServer::WaitForRequests(std::size_t count) const {
    std::unique_lock lock(m_mutex);
    // Returns false if fewer requests were recorded when the 20 seconds ran out.
    return m_changed.wait_for(lock, kWaitBound, [&] { return m_requests.size() >= count; });
}

void LoopbackHttpServer::ReleaseStalls() {
    {
        std::lock_guard lock(m_mutex);
        // Stays set, so a reply that would stall later on no longer waits.
        m_released = true;
    }
    m_changed.notify_all();
}

void LoopbackHttpServer::AcceptLoop() {
    for (;;) {
        const int socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0) {
            // An interrupted call or a client that gave up before being accepted does not end the
            // server; other errors, such as the one after the destructor's shutdown, do.
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            return;
        }
        // Held until the thread is stored, so the destructor cannot see the socket without its
        // thread. A new thread that needs the lock waits until then.
        std::lock_guard lock(m_mutex);
        if (m_stopping) {
            ::close(socket);
            return;
        }
        m_openSockets.insert(socket);
        ++m_connections;
        m_threads.emplace_back(&LoopbackHttpServer::Serve, this, socket);
    }
}

void LoopbackHttpServer::Serve(int socket) {
    {
        // The inner scope ends the connection, and with it sends the TLS close, before the socket
        // is closed below.
        Connection connection(socket, m_tls.get());
        if (connection.Handshake()) {
            if (auto request = connection.ReadRequest()) {
                {
                    std::lock_guard lock(m_mutex);
                    // Recorded before the handler runs, so WaitForRequests also sees a request
                    // whose answer stalls. The handler is called without the lock and may
                    // therefore query the server itself.
                    m_requests.push_back(*request);
                }
                m_changed.notify_all();
                Answer(connection, m_handler(*request));
            }
        }
    }
    // Closed under the lock, so that the destructor never shuts down a number the system already gave again.
    std::lock_guard lock(m_mutex);
    m_openSockets.erase(socket);
    ::close(socket);
}

void LoopbackHttpServer::Answer(Connection& connection, const HttpReply& reply) {
    using Mode = HttpReply::Mode;
    if (reply.mode == Mode::Drop) {
        return;
    }
    // Both wait for the release; Stall then closes without a byte, while Hold goes on to a normal
    // answer.
    if (reply.mode == Mode::Stall || reply.mode == Mode::Hold) {
        WaitForRelease();
        if (reply.mode == Mode::Stall) {
            return;
        }
    }
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reply.reason + "\r\n";
    for (const auto& [name, value] : reply.headers) {
        head += name + ": " + value + "\r\n";
    }
    // Drop and Stall have returned by now, so the second branch is for ShortBody and StallBody.
    // With the body "abc" and an announcedLength of 10, a ShortBody client gets 3 bytes and then
    // the end of the connection.
    if (reply.mode == Mode::Normal || reply.mode == Mode::Hold) {
        head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    } else if (reply.mode != Mode::ToClose) {
        head += "Content-Length: " + std::to_string(reply.announcedLength) + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    if (reply.mode == Mode::StallBody) {
        connection.Write(head);
        WaitForRelease();
        return;
    }
    connection.Write(head + reply.body);
}

void LoopbackHttpServer::WaitForRelease() {
    std::unique_lock lock(m_mutex);
    // m_stopping is part of the condition so that the destructor can join a stalled thread even
    // when ReleaseStalls was never called.
    m_changed.wait(lock, [&] { return m_released || m_stopping; });
}

}  // namespace test
