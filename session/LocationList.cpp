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

}  // namespace session
