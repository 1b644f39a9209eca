#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "net/CNetworkLocation.h"
#include "session/SupernodeJobKind.h"

class CClient;

namespace session {

// The request that a first sign-in hands the supernode to end the user's other instances with, and signs.
inline constexpr std::string_view kKickMessage = R"({"command":"status_update","status":"online"})";

// The session's time-outs in whole seconds, as the supernode keeps them: the keep-alive periods of the settings with
// their extra times.
struct SessionTimeouts {
    std::uint32_t tcp = 0;
    std::uint32_t udp = 0;
};
SessionTimeouts SessionTimeoutsOf(CClient* client);

// The JSON array of the client's own locations that a subscription announces: each in its protocol form, leaving
// out the ranks the client gives to locations the supernode must not learn (15, 30 and 40).
std::string SubscribeLocationArray(const std::vector<CNetworkLocation>& own);

// The body a supernode job of `kind` sends, members in their fixed order; `kickInSubscribe` adds the signed kick
// message to a first sign-in.
std::string BuildSubscribeBody(CClient* client, SupernodeJobKind kind, bool kickInSubscribe);

}  // namespace session
