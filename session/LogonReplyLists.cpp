#include "session/LogonReplyLists.h"

#include <algorithm>
#include <cstdint>

#include "net/ParseLocation.h"
#include "session/DefaultSupernodePort.h"
#include "session/LocationList.h"
#include "session/NearestSupernodes.h"

namespace session {
namespace {

// 0 stands for the supernode's own port. Built at each call, since the default port is parsed while the program's
// statics are made, in no fixed order with this file's.
std::vector<std::uint16_t> SupernodePorts() {
    return {0, DefaultSupernodePort(), 443, 110, 1080};
}

}  // namespace

std::vector<CNetworkLocation> ReadServerList(const Json::Value& texts, CLogger* log) {
    std::vector<CNetworkLocation> list;
    if (!texts.isArray()) {
        return list;
    }
    for (const Json::Value& text : texts) {
        CNetworkLocation location;
        if (!text.isString() || !ParseLocation(location, text.asString(), log) || !location.IsUsable()) {
            continue;
        }
        if (std::none_of(list.begin(), list.end(),
                         [&](const CNetworkLocation& listed) { return IsSameLocation(listed, location); })) {
            list.push_back(location);
        }
    }
    return list;
}

std::vector<CNetworkLocation> ReadSupernodeList(const Json::Value& texts, CLogger* log) {
    CNetworkLocation askedOverTcp;
    askedOverTcp.tcp = true;
    return ExpandNearest(askedOverTcp, ReadLocationList(texts, log), SupernodePorts());
}

}  // namespace session
