#include "session/LocationList.h"

#include "net/ParseLocation.h"

namespace session {

std::vector<CNetworkLocation> ReadLocationList(const Json::Value& texts, CLogger* log) {
    std::vector<CNetworkLocation> locations;
    if (!texts.isArray()) {
        return locations;
    }
    for (const Json::Value& text : texts) {
        CNetworkLocation location;
        if (text.isString() && !text.asString().empty() && ParseLocation(location, text.asString(), log)) {
            locations.push_back(location);
        }
    }
    return locations;
}

bool IsSameLocation(const CNetworkLocation& a, const CNetworkLocation& b) {
    return a.tcp == b.tcp && a.address.sin_addr.s_addr == b.address.sin_addr.s_addr &&
           a.address.sin_port == b.address.sin_port;
}

}  // namespace session
