#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <string>
#include <string_view>

class CLogger;

// Resolves "host:port" into an IPv4 socket address. Without a colon, or when the port is not a number from 1 to
// 65535, `defaultPort` is used (an empty one gives port 0). Failures are logged at level 2 when `log` is given.
bool GetAddrInf(CLogger* log, sockaddr_in& address, const std::string& text, const std::string& defaultPort);

namespace net {

// The port at the start of `digits`: its leading decimal digits as a number from 1 to 65535, else 0.
std::uint16_t LeadingPort(std::string_view digits);

}  // namespace net
