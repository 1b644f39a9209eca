#pragma once

#include <cstdint>
#include <vector>

#include "net/CNetworkLocation.h"

namespace session {

// The current supernodes that the answer `found` of a primary supernode gives, each entered once (same TCP flag,
// address and port). Asked at a TCP location, every answer is a TCP location, entered on each of `ports` (0 keeping
// its own port) with its plain text; otherwise an answer stands as it came, and a UDP one on another port than the
// default supernode port is entered on that port too.
std::vector<CNetworkLocation> ExpandNearest(const CNetworkLocation& asked, const std::vector<CNetworkLocation>& found,
                                            const std::vector<std::uint16_t>& ports);

}  // namespace session
