/*
 * Builds the JSON body of a supernode request, chosen by job kind in BuildSubscribeBody: a bare
 * unsubscribe, a short subscribe for the offline-mode check, or the full subscribe for other
 * kinds. Both subscribe bodies read the client's state at each call and share SessionTimeoutsOf
 * and SubscribeLocationArray, so a change to either helper alters both.
 */
#include "session/SubscribeBody.h"

#include "client/CClient.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/NetworkAddressText.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "net/CRsa.h"
#include "session/JsonTextArray.h"

namespace session {
namespace {

// Locations of these three ranks are left out of the array that is sent; the client's own list is
// not changed.
bool IsAnnounced(const CNetworkLocation& location) {
    return location.rank != 15 && location.rank != 30 && location.rank != 40;
}

std::vector<CNetworkLocation> OwnLocations(CClient* client) {
    std::vector<CNetworkLocation> own;
    client->CopyOwnLocations(own);
    return own;
}

// The signature covers exactly the bytes sent as "kick_message", so both must come from the same
// constant. Without a key pair the signature is sent as an empty text, not left out.
void AddKick(CClient* client, foundation::JsonObjectWriter& body) {
    const auto rsa = client->GetRsa();
    body.AddText("kick_message", kKickMessage);
    body.AddText("kick_signature", rsa ? rsa->Sign(kKickMessage.data(), kKickMessage.size()) : std::string());
}

std::string SubscribeBody(CClient* client, bool kick) {
    const SessionTimeouts timeouts = SessionTimeoutsOf(client);
    foundation::JsonObjectWriter body;
    body.AddText("command", "subscribe")
        .AddInteger("v", client->GetProtocolVersion())
        .AddInteger("sf", client->GetSupportedFeatures())
        .AddInteger("f", client->GetClientFeatureFlags())
        .AddInteger("df", client->GetDeviceFlags())
        .AddRaw("location", SubscribeLocationArray(OwnLocations(client)))
        .AddInteger("timeout", timeouts.tcp)
        .AddInteger("udp_timeout", timeouts.udp)
        .AddText("connection_cookie", client->GetConnectionCookie())
        .AddBool("enable_offline", !client->IsGatewayMode());
    if (kick) {
        AddKick(client, body);
    }
    return body.Text();
}

// Uses the same command word as the full body but carries no version, feature flags or kick.
std::string CheckOfflineModeBody(CClient* client) {
    const SessionTimeouts timeouts = SessionTimeoutsOf(client);
    return foundation::JsonObjectWriter()
        .AddText("command", "subscribe")
        .AddBool("enable_offline", !client->IsGatewayMode())
        .AddInteger("udp_timeout", timeouts.udp)
        .AddText("connection_cookie", client->GetConnectionCookie())
        .AddInteger("timeout", timeouts.tcp)
        .AddRaw("location", SubscribeLocationArray(OwnLocations(client)))
        .Text();
}

}  // namespace

SessionTimeouts SessionTimeoutsOf(CClient* client) {
    const auto settings = client->GetSettings();
    // Without settings both timeouts are the defaults of SessionTimeouts.
    if (!settings) {
        return {};
    }
    // Each pair is added before the division, so 1500 and 1500 give 3, where dividing first would
    // give 2; a remainder is dropped.
    return {(settings->GetKeepAlive() + settings->GetKeepAlive2()) / 1000,
            (settings->GetUdpKeepAlive() + settings->GetUdpKeepAlive2()) / 1000};
}

std::string SubscribeLocationArray(const std::vector<CNetworkLocation>& own) {
    std::vector<std::string> texts;
    for (const CNetworkLocation& location : own) {
        if (IsAnnounced(location)) {
            texts.push_back(FormatAddress(location.address, location.rank, location.tcp, false));
        }
    }
    // The result is already JSON, so the bodies insert it with AddRaw; added as text it would
    // become one quoted string.
    return JsonTextArray(texts);
}

std::string BuildSubscribeBody(CClient* client, SupernodeJobKind kind, bool kickInSubscribe) {
    switch (kind) {
        case SupernodeJobKind::SignOut:
            return foundation::JsonObjectWriter().AddText("command", "unsubscribe").Text();
        case SupernodeJobKind::CheckOfflineMode:
            return CheckOfflineModeBody(client);
        default:
            // The kick needs both the caller's flag and a sign-in; for another kind the flag has
            // no effect.
            return SubscribeBody(client, kickInSubscribe && kind == SupernodeJobKind::SignIn);
    }
}

}  // namespace session
