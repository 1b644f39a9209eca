/*
 * Converts between the stored proxy text, number boxes and ports. Both readers share one digit
 * loop that saturates, and PortOrNone then turns an oversized number into 0 instead of a wrong
 * port.
 */
#include "ui/dialogs/options/ProxyServerText.h"

#include <algorithm>
#include <limits>

namespace NAdvOpt {

namespace {

constexpr std::uint32_t kLastPort = 65535;

constexpr std::uint64_t kSaturated = std::numeric_limits<std::uint32_t>::max();

template <class Text>
std::uint32_t ReadDigits(const Text& text) {
    std::uint64_t value = 0;
    for (const auto c : text) {
        // Reading stops at the first character that is no digit: "80:90" gives 80, "x80" gives 0.
        if (c < '0' || c > '9') {
            break;
        }
        // Capping at each step keeps the product within 64 bits; without it 4294967297 would wrap
        // to 1 and pass as a port.
        value = std::min(kSaturated, value * 10 + static_cast<unsigned>(c - '0'));
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace

std::uint32_t PortOrNone(std::uint32_t port) {
    return port > kLastPort ? 0 : port;
}

std::uint32_t ReadNumberText(const std::wstring& text) {
    return ReadDigits(text);
}

std::wstring PortText(std::uint32_t port) {
    return port == 0 ? std::wstring() : std::to_wstring(port);
}

ProxyAddress SplitProxyServer(const std::string& server) {
    const auto colon = server.find(':');
    if (colon == std::string::npos) {
        return {server, 0};
    }
    return {server.substr(0, colon), PortOrNone(ReadDigits(server.substr(colon + 1)))};
}

std::string JoinProxyServer(const std::string& host, std::uint32_t port) {
    const std::uint32_t valid = PortOrNone(port);
    // The colon stays without a port, and SplitProxyServer reads "proxy.example:" back as the host
    // with port 0.
    return host + ":" + (valid == 0 ? std::string() : std::to_string(valid));
}

}  // namespace NAdvOpt
