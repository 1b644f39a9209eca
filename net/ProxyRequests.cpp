/*
 * Builds the messages sent to a proxy and reads its replies, without touching a socket.
 * ProxyTarget decides how the server is named, and Socks5ConnectRequest splits its result into
 * host and port for an unresolved server. Both take a nonzero sin_port as the mark of a resolved
 * address. The reply readers work on whatever has arrived and report what they cannot read as 0 or
 * -1.
 */
#include "net/ProxyRequests.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>

#include "foundation/Base64.h"
#include "foundation/NetworkAddressText.h"
#include "net/CNetworkLocation.h"

namespace {

constexpr std::uint8_t kSocksVersion = 5;
constexpr std::uint8_t kSocksConnect = 1;
constexpr std::uint8_t kSocksIpv4 = 1;
constexpr std::uint8_t kSocksDomain = 3;
constexpr std::uint8_t kSocksCredentialsVersion = 1;
constexpr std::size_t kMaxSocksField = 255;
constexpr std::uint16_t kDefaultPort = 80;
constexpr std::string_view kAuthorizationHeader = "Proxy-authorization: Basic ";

// High byte first, the network order: 443 becomes 01 BB.
void AppendPort(ProxyBytes& bytes, std::uint16_t port) {
    bytes.push_back(static_cast<std::uint8_t>(port >> 8));
    bytes.push_back(static_cast<std::uint8_t>(port & 0xFF));
}

// The cast keeps the low eight bits of the size, so callers must refuse fields above
// kMaxSocksField first; 256 bytes would be announced as 0.
void AppendField(ProxyBytes& bytes, std::string_view field) {
    bytes.push_back(static_cast<std::uint8_t>(field.size()));
    bytes.insert(bytes.end(), field.begin(), field.end());
}

// The port of "host:port": 80 when there is none, it is 0 or it is no number up to 65535.
std::uint16_t PortOf(std::string_view text) {
    unsigned port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    // The whole text must be the number: "8080x" gives 80, not 8080.
    if (error != std::errc() || end != text.data() + text.size() || port == 0 || port > 65535) {
        return kDefaultPort;
    }
    return static_cast<std::uint16_t>(port);
}

// Changes ASCII letters only and keeps the length, so a position found in the lowered copy holds
// in the original, as RedactProxyAuthorization needs.
char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), LowerAscii);
    return lower;
}

}  // namespace

std::optional<std::string> net::ProxyTarget(const CNetworkLocation& server) {
    if (server.address.sin_port != 0) {
        return FormatAddress(server.address, 0, false, true);
    }
    const bool safe = std::none_of(server.text.begin(), server.text.end(), [](char c) {
        // Where char is signed, bytes from 0x80 up would be negative and count as below the blank
        // without this cast.
        const auto byte = static_cast<unsigned char>(c);
        return byte <= ' ' || byte == 0x7F;
    });
    return safe ? std::optional(server.text) : std::nullopt;
}

ProxyBytes net::Socks5Greeting(bool authenticate) {
    if (authenticate) {
        return {kSocksVersion, 2, 0x00, 0x02};
    }
    return {kSocksVersion, 1, 0x00};
}

std::optional<ProxyBytes> net::Socks5Credentials(const std::string& userName, const std::string& password) {
    if (userName.size() > kMaxSocksField || password.size() > kMaxSocksField) {
        return std::nullopt;
    }
    ProxyBytes bytes{kSocksCredentialsVersion};
    AppendField(bytes, userName);
    AppendField(bytes, password);
    return bytes;
}

std::optional<ProxyBytes> net::Socks5ConnectRequest(const CNetworkLocation& server) {
    if (server.address.sin_port != 0) {
        ProxyBytes bytes{kSocksVersion, kSocksConnect, 0x00, kSocksIpv4};
        const auto* address = reinterpret_cast<const std::uint8_t*>(&server.address.sin_addr.s_addr);
        bytes.insert(bytes.end(), address, address + 4);
        AppendPort(bytes, ntohs(server.address.sin_port));
        return bytes;
    }
    const std::optional<std::string> target = net::ProxyTarget(server);
    // An empty text passes the character check in ProxyTarget, so it is refused here.
    if (!target || target->empty()) {
        return std::nullopt;
    }
    const std::string_view text = *target;
    const auto colon = text.find(':');
    // Without a colon this is the whole text. "abc:8080" gives 05 01 00 03 03 61 62 63 1F 90.
    const std::string_view host = text.substr(0, colon);
    if (host.empty() || host.size() > kMaxSocksField) {
        return std::nullopt;
    }
    ProxyBytes bytes{kSocksVersion, kSocksConnect, 0x00, kSocksDomain};
    AppendField(bytes, host);
    AppendPort(bytes, colon == std::string_view::npos ? kDefaultPort : PortOf(text.substr(colon + 1)));
    return bytes;
}

std::string net::HttpConnectRequest(const std::string& target, const std::string* credentials) {
    std::string request = "CONNECT " + target + " HTTP/1.1\r\nUser-Agent: Orvan";
    if (credentials) {
        request += "\r\n" + std::string(kAuthorizationHeader) + Base64Encode(credentials->data(), credentials->size());
    }
    return request + "\r\n\r\n";
}

std::string net::RedactProxyAuthorization(std::string_view request) {
    const auto start = Lower(request).find(Lower(kAuthorizationHeader));
    if (start == std::string::npos) {
        return std::string(request);
    }
    const auto valueStart = start + kAuthorizationHeader.size();
    // When no line end follows, find gives npos and min turns it into the end of the request, so
    // the value is still covered to its last character.
    const auto valueEnd = std::min(request.find("\r\n", valueStart), request.size());
    return std::string(request.substr(0, valueStart)) + "********" + std::string(request.substr(valueEnd));
}

int net::ProxyReplyStatus(std::string_view reply) {
    if (reply.size() < 12) {
        return 0;
    }
    // The minor version is blotted out, so that HTTP/1.0 and HTTP/1.1 status lines compare alike.
    std::string line = Lower(reply.substr(0, 12));
    line[7] = 'x';
    if (!line.starts_with("http/1.x ")) {
        return 0;
    }
    // Unsigned, so that a sign is no digit.
    unsigned status = 0;
    // All three characters must be digits: "200" gives 200, "20 " gives 0.
    const auto [end, error] = std::from_chars(line.data() + 9, line.data() + 12, status);
    return error == std::errc() && end == line.data() + 12 ? static_cast<int>(status) : 0;
}

ProxyReplyLength net::MeasureProxyReply(std::string_view reply) {
    ProxyReplyLength length;
    const auto end = reply.find("\r\n\r\n");
    if (end == std::string_view::npos) {
        return length;
    }
    // The 4 counts the line ends that close the header: a status line "HTTP/1.1 200 OK" followed
    // by "Content-Length: 5" gives headerLength 38 and contentLength 5.
    length.headerLength = static_cast<long>(end + 4);
    const std::string header = Lower(reply.substr(0, end + 4));
    // The leading line end ties the name to the start of a line, so "X-Content-Length" does not
    // match.
    constexpr std::string_view kContentLength = "\r\ncontent-length: ";
    if (const auto at = header.find(kContentLength); at != std::string::npos) {
        const char* digits = header.data() + at + kContentLength.size();
        long value = 0;
        const auto [stop, error] = std::from_chars(digits, header.data() + header.size(), value);
        // A negative or overflowing number leaves contentLength at -1, the same as no header.
        if (error == std::errc() && value >= 0) {
            length.contentLength = value;
        }
    }
    return length;
}

std::string net::TunnelRequestHeader(const std::string& target, std::size_t length) {
    return "POST http://" + target + " HTTP/1.1\r\n" + "Host: " + target + "\r\n" + "Pragma: no-cache\r\n" +
           "Content-Type: application/octet-stream\r\n" + "Content-Length: " + std::to_string(length) + "\r\n" +
           "Connection: Keep-Alive\r\n" + "\r\n";
}
