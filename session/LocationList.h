#pragma once

#include <json/value.h>

#include <vector>

#include "net/CNetworkLocation.h"

class CLogger;

namespace session {

// The locations of a supernode's "location" array: each non-empty string that reads as a location, in order;
// anything else in it, or a value that is no array, gives none. Rejected texts are logged to `log`.
std::vector<CNetworkLocation> ReadLocationList(const Json::Value& texts, CLogger* log);

}  // namespace session
