#pragma once

#include <string>

class CLogger;
class CNetworkLocation;

// Fills `location` from its text form: an optional "TCP " or "UDP " prefix (any case), host:port, and an optional
// blank and rank from 1 to 40. The result is whether the address resolved; failures are logged to `log`.
bool ParseLocation(CNetworkLocation& location, const std::string& text, CLogger* log);

namespace net {

// The same for a numeric address only ("a.b.c.d:port"): no name is resolved, so it may run where waiting for a
// name server must not happen. False when the host is no dotted IPv4 address or the port is missing.
bool ParseNumericLocation(CNetworkLocation& location, const std::string& text);

}  // namespace net
