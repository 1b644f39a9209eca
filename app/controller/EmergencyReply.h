#pragma once

#include <json/value.h>

#include <memory>
#include <string>
#include <vector>

class CClient;
class CEmergencyData;
class CLocationHistoryItem;

namespace BUDDY_ {
class CItem;
}

namespace controller {

// What a channel's recent commands tell of its running emergencies: the starts, and a record for every location of
// an emergency whose start the reply lacks, in the reply's order; and the locations with their channels.
struct ExistingEmergencies {
    struct Location {
        std::shared_ptr<BUDDY_::CItem> channel;
        std::shared_ptr<CLocationHistoryItem> location;
    };
    std::vector<std::shared_ptr<CEmergencyData>> emergencies;
    std::vector<Location> locations;

    // The reply's first location of the emergency; none when it has none.
    const Location* FirstLocationOf(const std::string& emergencyId) const;
};

// Reads the reply, a JSON array that comes from the service: elements that are not objects with string "command" and
// "to", or whose "to" names no item of the client's contact list, are skipped, and so are starts without string
// "emergency_id" and "author" and locations without an emergency id.
ExistingEmergencies ReadEmergencyReply(CClient* client, const Json::Value& reply);

}  // namespace controller
