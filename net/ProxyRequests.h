#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CNetworkLocation;

// The bytes of the conversations with a proxy: SOCKS5 (RFC 1928 with the user name and password method of
// RFC 1929), HTTP CONNECT with Basic authentication, and the POST header of HTTP tunnelling.

using ProxyBytes = std::vector<std::uint8_t>;

// How a reply's header and body add up: the header's length up to and with its blank line, and the body length of
// its Content-Length header; -1 for what the reply does not tell.
struct ProxyReplyLength {
    long headerLength = -1;
    long contentLength = -1;
};

namespace net {

// What a proxy is asked to reach: the server as "a.b.c.d:port" when its address is resolved, else its host text
// unchanged. Nothing when the text could change the request it goes into (a control character or a blank).
std::optional<std::string> ProxyTarget(const CNetworkLocation& server);

// 05 02 00 02 (no authentication, or user name and password) with authentication, else 05 01 00.
ProxyBytes Socks5Greeting(bool authenticate);
// 01, the user name's length and bytes, the password's length and bytes; nothing when either is longer than 255
// bytes, which its one length byte cannot carry.
std::optional<ProxyBytes> Socks5Credentials(const std::string& userName, const std::string& password);
// 05 01 00 01 with the address and port of a resolved server, else 05 01 00 03 with the host's length, the host and
// the port of its text (80 when it has none or 0). Nothing without a host text, for a host longer than 255 bytes,
// or one that ProxyTarget refuses.
std::optional<ProxyBytes> Socks5ConnectRequest(const CNetworkLocation& server);

// "CONNECT <target> HTTP/1.1" with the program's user agent, and with Basic credentials when `credentials` (user
// name ":" password) is given.
std::string HttpConnectRequest(const std::string& target, const std::string* credentials);
// The request with the value of its Proxy-authorization header blotted out, for the log.
std::string RedactProxyAuthorization(std::string_view request);
// The status of a proxy's reply: the number of its "HTTP/1.0 NNN" or "HTTP/1.1 NNN" status line (any case), or 0
// when its first 12 characters are no such line.
int ProxyReplyStatus(std::string_view reply);
// How the reply's header and body add up.
ProxyReplyLength MeasureProxyReply(std::string_view reply);

// The header of one tunnelled send of `length` bytes to `target`.
std::string TunnelRequestHeader(const std::string& target, std::size_t length);

}  // namespace net
