#pragma once

#include <json/value.h>

#include <string>
#include <string_view>

class CClient;
class CNetworkLocation;

namespace commands {

// What one attempt of a list request to a load server brought: 0 a reply object, with the body text as it came
// (deciphered and inflated); 7 no readable reply; 8 no connection or no send. `cutOff` tells that the connection
// broke (aborted, reset or timed out) while the reply was read, so that the attempt has no result at all.
struct ListReply {
    int code = 7;
    bool cutOff = false;
    Json::Value reply;
    std::string body;
};

// Sends `body` to the load server `server` and reads the reply, which may be long: the reply buffer starts at
// 16384 bytes and grows to 524288 at most, and a longer reply fails the attempt. The body is signed, and deflated
// while the "LSDeflate" setting is on. Blocks its thread for the connect and up to 20000 ms of silence.
ListReply FetchList(CClient* client, const CNetworkLocation& server, std::string_view body);

}  // namespace commands
