#include "session/CNetworkUpdateSettings.h"

#include "client/CClient.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "session/SubscribeBody.h"

CNetworkUpdateSettings::CNetworkUpdateSettings(CClient* client, std::unique_ptr<IConsequence> callback)
    : CNetworkSubscribeBase(client, std::move(callback)) {
    const session::SessionTimeouts timeouts = session::SessionTimeoutsOf(client);
    Queue(foundation::JsonObjectWriter()
              .AddText("command", "subscribe")
              .AddInteger("timeout", timeouts.tcp)
              .AddInteger("udp_timeout", timeouts.udp)
              .AddText("connection_cookie", client->GetConnectionCookie())
              .AddInteger("sf", client->GetSupportedFeatures())
              .Text());
}
