#pragma once

#include <string>
#include <vector>

class CLogger;
class CNetworkLocation;

// The settings store keeps the supernodes as plain "a.b.c.d:port" location texts, since it lies below the network
// layer; these turn its texts into locations and back. The controller hands PlainLocationText to the store.

namespace net {

// The plain text of the location that ParseLocation reads from `text` (which resolves a host name); false, with
// the failure logged to `log`, when it does not parse.
bool PlainLocationText(const std::string& text, std::string& plain, CLogger* log);

// The locations of the store's texts; a text that does not parse is skipped.
std::vector<CNetworkLocation> ParseSuperNodes(const std::vector<std::string>& texts, CLogger* log);
// The texts that the store keeps for `nodes`.
std::vector<std::string> SuperNodeTexts(const std::vector<CNetworkLocation>& nodes);

}  // namespace net
