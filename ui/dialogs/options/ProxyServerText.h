#pragma once

#include <cstdint>
#include <string>

namespace NAdvOpt {

// A proxy as the connection page shows it: a host and a port, 0 for none.
struct ProxyAddress {
    std::string host;
    std::uint32_t port = 0;
};

// Ports run from 1 to 65535; anything above counts as none (automatic, for the listening port).
std::uint32_t PortOrNone(std::uint32_t port);
// The number a number box holds (digits only, as its style allows); 0 when empty, at most the largest 32-bit number.
std::uint32_t ReadNumberText(const std::wstring& text);
// "%u", or empty for 0.
std::wstring PortText(std::uint32_t port);

// The stored "host:port" split at its first colon; without a colon the whole text is the host.
ProxyAddress SplitProxyServer(const std::string& server);
// The host, a colon and the port when it is a valid one: "proxy.example:8080", "proxy.example:".
std::string JoinProxyServer(const std::string& host, std::uint32_t port);

}  // namespace NAdvOpt
