/*
 * Expands the answer of a supernode into the list of locations, in the order found and without
 * duplicates. The TCP flag of the asked location picks the path: each answer is spread over the
 * given ports, or it is kept and, for UDP, perhaps repeated on the default port. Both paths add
 * through AddOnce.
 */
#include "session/NearestSupernodes.h"

#include <arpa/inet.h>

#include <algorithm>

#include "foundation/NetworkAddressText.h"
#include "session/DefaultSupernodePort.h"
#include "session/LocationList.h"

namespace session {
namespace {

void AddOnce(std::vector<CNetworkLocation>& list, const CNetworkLocation& location) {
    if (std::none_of(list.begin(), list.end(),
                     [&location](const CNetworkLocation& listed) { return IsSameLocation(listed, location); })) {
        list.push_back(location);
    }
}

void AddOnEveryPort(std::vector<CNetworkLocation>& list, CNetworkLocation location,
                    const std::vector<std::uint16_t>& ports) {
    location.tcp = true;
    // Saved before the loop overwrites sin_port; already in network byte order, so only listed
    // ports go through htons.
    const std::uint16_t ownPort = location.address.sin_port;
    for (const std::uint16_t port : ports) {
        location.address.sin_port = port == 0 ? ownPort : htons(port);
        location.text = FormatAddress(location.address, 0, false, true);
        // With ports 0 and 443, an answer already on 443 is entered once.
        AddOnce(list, location);
    }
}

}  // namespace

std::vector<CNetworkLocation> ExpandNearest(const CNetworkLocation& asked, const std::vector<CNetworkLocation>& found,
                                            const std::vector<std::uint16_t>& ports) {
    std::vector<CNetworkLocation> list;
    for (CNetworkLocation location : found) {
        if (asked.tcp) {
            AddOnEveryPort(list, location, ports);
            continue;
        }
        AddOnce(list, location);
        if (!location.tcp && location.address.sin_port != htons(session::DefaultSupernodePort())) {
            location.address.sin_port = htons(session::DefaultSupernodePort());
            AddOnce(list, location);
        }
    }
    return list;
}

}  // namespace session
