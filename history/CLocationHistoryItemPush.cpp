// The location item of a received location or emergency command: the command comes from a peer, so every value is
// checked for its type before it is taken.

#include <cmath>
#include <limits>

#include "client/CClient.h"
#include "contacts/CBuddyList.h"
#include "contacts/CItem.h"
#include "contacts/CrosslinkMsgDetailsReaders.h"
#include "contacts/JsonValues.h"
#include "foundation/ClientLog.h"
#include "foundation/Clocks.h"
#include "foundation/JsonRead.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/CLocationHistoryItem.h"
#include "history/HistoryTime.h"
#include "history/ItemJson.h"

namespace {

// The type is asked first, since JsonCpp's asDouble fails on text or an object. Whole numbers such
// as 52 pass too.
bool IsFiniteNumber(const Json::Value& value) {
    return value.isNumeric() && std::isfinite(value.asDouble());
}

std::string TextOf(const Json::Value& value) {
    // asString alone would turn a number into text, so an id sent as 5 would become "5"; here it
    // counts as absent.
    return value.isString() ? value.asString() : std::string();
}

// The server's seconds since 1970 in this machine's time, taken at the ends of the range rather than wrapped.
std::int64_t LocalSeconds(std::int64_t serverSeconds, int serverTimeOffset) {
    std::int64_t local = 0;
    // A server clock ahead by 30 seconds turns 1000 into 970. The built-in reports overflow
    // without the undefined behaviour of a plain signed subtraction.
    if (__builtin_sub_overflow(serverSeconds, static_cast<std::int64_t>(serverTimeOffset), &local)) {
        // The sign of the offset tells which end was passed: subtracting a positive one can only
        // fall below the minimum, a negative one only rise above the maximum.
        return serverTimeOffset > 0 ? std::numeric_limits<std::int64_t>::min()
                                    : std::numeric_limits<std::int64_t>::max();
    }
    return local;
}

}  // namespace

std::shared_ptr<CLocationHistoryItem> CLocationHistoryItem::FromPushJson(CClient* controller,
                                                                         const Json::Value& command,
                                                                         const std::shared_ptr<BUDDY_::CItem>& contact,
                                                                         bool emergency) {
    if (!contact || !command.isObject()) {
        return nullptr;
    }
    const Json::Value& latitude = command["latitude"];
    const Json::Value& longitude = command["longitude"];
    if (!IsFiniteNumber(latitude) || !IsFiniteNumber(longitude)) {
        LogTagToClient(controller, kLogTagHistory, kLogError,
                       L"History: a location of %s without a latitude and a longitude is left out", contact->GetName());
        return nullptr;
    }
    // The default constructor marks the item read and received; the fields are then filled
    // directly, and what the command lacks keeps a fallback.
    auto item = std::make_shared<CLocationHistoryItem>();
    item->InitNewMessage();
    item->m_latitude = latitude.asDouble();
    item->m_longitude = longitude.asDouble();
    item->m_accuracy = IsFiniteNumber(command["acc"]) ? command["acc"].asDouble() : 1.0;
    history::ReadJsonWideText(command["rgl"], item->m_text);
    item->SetExternalId(TextOf(command["eid"]));
    item->SetUniqueServerId(TextOf(command["uid"]));
    item->SetEmergencyId(TextOf(command["emergency_id"]));
    const Json::Value& locationId = command["id"];
    item->m_locationId = foundation::IsJsonInteger(locationId) && locationId.isUInt() ? locationId.asUInt() : 0;
    item->m_peer.TakeContact(*contact);
    // The author is taken for a multi-user contact alone, because a non-empty author makes
    // IsChannel true: a direct location carrying an "author" would otherwise be shown and stored
    // as a channel's.
    if (contact->IsMultiUser()) {
        item->m_peer.author = BUDDY_::UnescapedWideText(command["author"]);
        item->m_peer.authorDisplayName = BUDDY_::UnescapedWideText(command["author_full_name"]);
    }
    // The item's own time is set first, so it stays when the command's time is missing, not an
    // integer or not readable as 64 bits.
    item->m_sentTime = item->GetTime();
    const Json::Value& sent = command[emergency ? "timestamp" : "sts"];
    std::int64_t seconds = 0;
    if (foundation::IsJsonInteger(sent) && BUDDY_::ReadTruncatedInt64(sent, seconds)) {
        // Without a controller the offset is unknown, and the server's seconds are taken
        // unchanged.
        const int offset = controller ? controller->GetServerTimeOffset() : 0;
        item->m_sentTime = history::StoredSecondsToFileTime(LocalSeconds(seconds, offset));
    }
    // Without a controller or a contact list the details are still read, with a null crosslink
    // manager.
    const auto list = controller ? controller->GetBuddyList() : nullptr;
    item->SetCrosslinkDetails(
        CrosslinkMsgDetailsFromMessage(command, list ? list->GetCrosslinkManager().get() : nullptr));
    return item;
}
