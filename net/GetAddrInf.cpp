/*
 * Splits "host:port" at the first colon, settles the port and asks the resolver for an IPv4
 * address. The output address is zeroed before anything can fail, so a false result leaves no old
 * address in it. Both the port given and the fallback reach the resolver as text.
 */
#include "net/GetAddrInf.h"

#include <cstring>
#include <vector>

#include "foundation/CLogger.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/net/AddressResolution.h"
#include "platform/net/Winsock.h"

namespace {

constexpr unsigned kHighestPort = 65535;

// The port text after the colon, else `fallback`.
std::string PortText(const std::string& digits, const std::string& fallback) {
    // LeadingPort uses 0 for "no usable port", so "host:0", "host:abc" and "host:70000" all take
    // the fallback.
    const std::uint16_t port = net::LeadingPort(digits);
    return port == 0 ? fallback : std::to_string(port);
}

}  // namespace

std::uint16_t net::LeadingPort(std::string_view digits) {
    unsigned port = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            break;
        }
        port = port * 10 + static_cast<unsigned>(c - '0');
        // Checking after each digit keeps the number from overflowing however long the text is:
        // "65536" is refused at its last digit, while "80abc" stops at the letter and gives 80.
        if (port > kHighestPort) {
            return 0;
        }
    }
    return static_cast<std::uint16_t>(port);
}

bool GetAddrInf(CLogger* log, sockaddr_in& address, const std::string& text, const std::string& defaultPort) {
    const auto colon = text.find(':');
    // Without a colon the position is npos and the whole text becomes the host.
    const std::string host = text.substr(0, colon);
    const std::string port = colon == std::string::npos ? defaultPort : PortText(text.substr(colon + 1), defaultPort);
    std::memset(&address, 0, sizeof address);
    if (host.empty()) {
        Log(log, kLogError, L"GetAddrInf: Failed to parse '%s'+'%s'", Utf8ToWide(text), Utf8ToWide(defaultPort));
        return false;
    }
    std::vector<plat::ResolvedAddress> results;
    const plat::AddressHints hints{AF_INET, SOCK_STREAM, IPPROTO_TCP};
    if (const int error = plat::GetAddrInfo(host, port, hints, results); error != 0) {
        // The socket error is read before logging and set again afterwards, so that the caller
        // sees the resolver's error even if logging changes it.
        const int socketError = plat::WSAGetLastError();
        Log(log, kLogError, L"GetAddrInf: Error %d (+%d) returned; params '%s'+'%s'", error, socketError,
            Utf8ToWide(text), Utf8ToWide(defaultPort));
        plat::WSASetLastError(socketError);
        return false;
    }
    // The first IPv4 result wins; a successful lookup without one is still reported as a failure.
    for (const auto& result : results) {
        if (result.family == AF_INET) {
            std::memcpy(&address, &result.address, sizeof address);
            return true;
        }
    }
    Log(log, kLogError, L"GetAddrInf: Can't get addr info for '%s'+'%s', please help", Utf8ToWide(text),
        Utf8ToWide(defaultPort));
    return false;
}
