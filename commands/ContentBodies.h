#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CClient;

namespace BUDDY_ {
class CItem;
}

namespace commands {

// What every content body names, whatever its kind.
struct ContentAddress {
    std::shared_ptr<BUDDY_::CItem> recipient;
    std::string eid;
    // The history item's unique server id.
    std::string uid;
    std::int64_t sts = 0;
    // The attempt goes through the recipient's primary location alone: the time travels as "timestamp".
    bool viaAlternate = false;
};

struct LocationContent {
    double latitude = 0;
    double longitude = 0;
    double accuracy = 0;
    std::wstring place;
};

// The bodies of the content commands, member by member in their fixed order, every text escaped; each with a new
// random "id" where it has one. "text_message", or "channel_text_message" to a recipient of many (which always
// takes "sts").
std::string TextBody(CClient* client, const ContentAddress& address, const std::wstring& text);
// "send_location", the coordinates in their 12-digit decimal form.
std::string LocationBody(CClient* client, const ContentAddress& address, const LocationContent& location);
// "alert" to a contact.
std::string AlertBody(const ContentAddress& address, const std::wstring& text);
// "channel_alert" to a recipient of many: no "to", "id" or time, "level" last.
std::string ChannelAlertBody(CClient* client, const ContentAddress& address, const std::wstring& text, int level);

}  // namespace commands
