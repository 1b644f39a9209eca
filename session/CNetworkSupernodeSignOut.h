#pragma once

#include "session/CNetworkLocationSendInt.h"

// The unsubscription at the end of a session; it spares the pipe and fails silently.
class CNetworkSupernodeSignOut : public CNetworkLocationSendInt {
public:
    CNetworkSupernodeSignOut(CClient* client, std::shared_ptr<CDispatcher> dispatcher)
        : CNetworkLocationSendInt(client, std::move(dispatcher), SupernodeJobKind::SignOut, false, true, true) {}
};
