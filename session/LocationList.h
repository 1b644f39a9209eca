#pragma once

#include <json/value.h>

#include <vector>

#include "net/CNetworkLocation.h"

class CLogger;

namespace session {

// The locations of a supernode's "location" array: each non-empty string that reads as a location, in order;
// anything else in it, or a value that is no array, gives none. Rejected texts are logged to `log`.
std::vector<CNetworkLocation> ReadLocationList(const Json::Value& texts, CLogger* log);
// The same for numeric addresses only, resolving no name, for the link's receiving thread, which must not wait for
// a name server; texts naming a host are left out silently.
std::vector<CNetworkLocation> ReadNumericLocationList(const Json::Value& texts);

// Two locations name the same place when their TCP flags, IPv4 addresses and ports are equal; text and rank aside.
bool IsSameLocation(const CNetworkLocation& a, const CNetworkLocation& b);

}  // namespace session
