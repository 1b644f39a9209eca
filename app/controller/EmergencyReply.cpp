/*
 * Turns the service's JSON reply into emergency records and locations, in two passes. The first
 * sends each array element through ReadElement, which sorts it by its command; the second adds a
 * record for each location whose emergency id has none yet. Both kinds of record hold the channel
 * item found in the client's contact list, so without that list the result is empty.
 */
#include "app/controller/EmergencyReply.h"

#include <algorithm>
#include <string>

#include "app/controller/CEmergencyData.h"
#include "client/CClient.h"
#include "contacts/CBuddyList.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/CLocationHistoryItem.h"

// The reply to "get_emergencies" lists the channel's recent commands as the service keeps them; each member is
// checked for its type before it is taken.
namespace controller {

namespace {

// The value must be an object, since isMember does not accept other types such as strings or
// arrays; ReadElement checks that first.
bool IsText(const Json::Value& object, const char* key) {
    return object.isMember(key) && object[key].isString();
}

void ReadElement(CClient* client, BUDDY_::CBuddyList& list, const Json::Value& element, ExistingEmergencies& out) {
    if (!element.isObject() || !IsText(element, "command") || !IsText(element, "to")) {
        return;
    }
    // False asks for a channel rather than a contact of that name.
    const auto channel = list.FindItem(Utf8ToWide(element["to"].asString()), false);
    if (!channel) {
        return;
    }
    const std::string command = element["command"].asString();
    if (command == "emergency_start") {
        if (IsText(element, "emergency_id") && IsText(element, "author")) {
            out.emergencies.push_back(std::make_shared<CEmergencyData>(channel, element["author"].asString(),
                                                                       element["emergency_id"].asString()));
        }
    } else if (command == "send_location") {
        auto location = CLocationHistoryItem::FromPushJson(client, element, channel, true);
        if (location && !location->GetEmergencyId().empty()) {
            // The id is checked before the pointer is moved away; afterwards the local one is
            // empty.
            out.locations.push_back({channel, std::move(location)});
        }
    }
}

bool HasEmergency(const ExistingEmergencies& existing, const std::string& emergencyId) {
    return std::any_of(existing.emergencies.begin(), existing.emergencies.end(),
                       [&](const auto& record) { return record->GetEmergencyId() == emergencyId; });
}

}  // namespace

// The pointer leads into the locations vector, so it is valid only while this object lives and the
// vector is unchanged.
const ExistingEmergencies::Location* ExistingEmergencies::FirstLocationOf(const std::string& emergencyId) const {
    const auto found = std::find_if(locations.begin(), locations.end(), [&](const Location& entry) {
        return entry.location->GetEmergencyId() == emergencyId;
    });
    return found != locations.end() ? &*found : nullptr;
}

ExistingEmergencies ReadEmergencyReply(CClient* client, const Json::Value& reply) {
    ExistingEmergencies existing;
    // A reply that is no array, or a null client, gives a null list and so the empty result.
    const auto list = reply.isArray() && client ? client->GetBuddyList() : nullptr;
    if (!list) {
        return existing;
    }
    // All elements are read before locations are matched, because a start may follow its location
    // in the array; matching at once would give that emergency two records.
    for (const Json::Value& element : reply) {
        ReadElement(client, *list, element, existing);
    }
    // A location whose start is no longer among the recent commands still tells of a running emergency.
    for (const auto& [channel, location] : existing.locations) {
        // Records added here count for the next location: with a start for A and locations for A,
        // B and B, only the first B adds a record, leaving A and B.
        if (!HasEmergency(existing, location->GetEmergencyId())) {
            existing.emergencies.push_back(std::make_shared<CEmergencyData>(
                channel, WideToUtf8(location->GetAuthorName()), location->GetEmergencyId()));
        }
    }
    return existing;
}

}  // namespace controller
