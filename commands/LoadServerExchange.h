#pragma once

#include <json/value.h>

#include <functional>
#include <string_view>

class CClient;
class CNetworkLocation;

namespace commands {

// One request and its reply with a load server, blocking its thread throughout: a TCP connection (TLS as permitted,
// with the browser's proxy as the fall-back) to `server`, the signed envelope of `body` sent whole, and the reply
// read for up to 20000 ms unless `interrupted` says to stop. 0 with the reply object in `reply`; 8 when the connection
// or the send failed; 7 without a complete reply in time; 1 for a reply that is no JSON object. Waits on the clock.
int ExchangeWithLoadServer(CClient* client, const CNetworkLocation& server, std::string_view body, Json::Value& reply,
                           const std::function<bool()>& interrupted);

}  // namespace commands
