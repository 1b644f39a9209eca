#pragma once

#include <json/value.h>

#include <functional>
#include <memory>
#include <string_view>

class CClient;
class CConnection;
class CNetworkLocation;
class CProtocolParser;
class CTcpConnectionWin32;

namespace Crypt {
class CRsa;
}

namespace commands {

// How the envelope of a load-server request is made beyond the user's signature: enciphered for `receiver` when
// one is given, deflated when asked.
struct LoadServerEnvelope {
    std::shared_ptr<Crypt::CRsa> receiver;
    bool deflate = false;
};

// The pieces of one request to a load server, blocking their thread. Each failure is logged with the server.
//
// Connects `connection` (TLS as permitted, with the browser's proxy as the fall-back) to `server`.
bool ConnectToLoadServer(CClient* client, CTcpConnectionWin32& connection, const CNetworkLocation& server);
// Sends the signed envelope of `body` whole.
bool SendToLoadServer(CClient* client, CConnection& connection, const CNetworkLocation& server, std::string_view body,
                      const LoadServerEnvelope& envelope = {});
// Reads one whole reply envelope into `parser` for up to 20000 ms unless `interrupted` says to stop.
bool ReadLoadServerReply(CClient* client, CConnection& connection, const CNetworkLocation& server,
                         CProtocolParser& parser, const std::function<bool()>& interrupted);

// One request and its reply with a load server, the envelope signed and plain: 0 with the reply object in `reply`;
// 8 when the connection or the send failed; 7 without a complete reply in time; 1 for a reply that is no JSON
// object. Waits on the clock.
int ExchangeWithLoadServer(CClient* client, const CNetworkLocation& server, std::string_view body, Json::Value& reply,
                           const std::function<bool()>& interrupted);

}  // namespace commands
