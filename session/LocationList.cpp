/*
 * Turns JSON arrays of location texts into CNetworkLocation lists, with one shared loop that takes
 * the parser as a parameter.
 */
#include "session/LocationList.h"

#include "net/ParseLocation.h"

namespace session {
namespace {

// Entries that are not text, are empty or fail to parse are skipped without ending the loop. Order
// and duplicates are kept, and a value that is not an array gives an empty list.
template <class Parse>
std::vector<CNetworkLocation> ReadLocations(const Json::Value& texts, const Parse& parse) {
    std::vector<CNetworkLocation> locations;
    if (!texts.isArray()) {
        return locations;
    }
    for (const Json::Value& text : texts) {
        CNetworkLocation location;
        if (text.isString() && !text.asString().empty() && parse(location, text.asString())) {
            locations.push_back(location);
        }
    }
    return locations;
}

}  // namespace

std::vector<CNetworkLocation> ReadLocationList(const Json::Value& texts, CLogger* log) {
    return ReadLocations(texts, [log](CNetworkLocation& location, const std::string& text) {
        return ParseLocation(location, text, log);
    });
}

std::vector<CNetworkLocation> ReadNumericLocationList(const Json::Value& texts) {
    return ReadLocations(texts, net::ParseNumericLocation);
}

// Ignores the rank. Address and port are compared as stored, which needs no byte-order conversion
// for equality.
bool IsSameLocation(const CNetworkLocation& a, const CNetworkLocation& b) {
    return a.tcp == b.tcp && a.address.sin_addr.s_addr == b.address.sin_addr.s_addr &&
           a.address.sin_port == b.address.sin_port;
}

}  // namespace session
