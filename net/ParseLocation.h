#pragma once

#include <string>

class CLogger;
class CNetworkLocation;

// Fills `location` from its text form: an optional "TCP " or "UDP " prefix (any case), host:port, and an optional
// blank and rank from 1 to 40. The result is whether the address resolved; failures are logged to `log`.
bool ParseLocation(CNetworkLocation& location, const std::string& text, CLogger* log);
