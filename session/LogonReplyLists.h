#pragma once

#include <json/value.h>

#include <vector>

#include "net/CNetworkLocation.h"

class CLogger;

namespace session {

// The load servers of a logon reply's "servers": each string that reads as a location with an address and a port,
// once (same TCP flag, address and port). Rejected texts are logged to `log`.
std::vector<CNetworkLocation> ReadServerList(const Json::Value& texts, CLogger* log);

// The supernodes of a logon reply's "supernodes": each one a TCP location on its own port, then on the ports a
// firewall or a proxy is likely to let through (the default supernode port, 443, 110, 1080), each place once.
std::vector<CNetworkLocation> ReadSupernodeList(const Json::Value& texts, CLogger* log);

}  // namespace session
