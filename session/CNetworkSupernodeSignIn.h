#pragma once

#include "session/CNetworkLocationSendInt.h"

// The first subscription after a logon; `start` is the sign-in's own start flag.
class CNetworkSupernodeSignIn : public CNetworkLocationSendInt {
public:
    CNetworkSupernodeSignIn(CClient* client, std::shared_ptr<CDispatcher> dispatcher, bool start)
        : CNetworkLocationSendInt(client, std::move(dispatcher), SupernodeJobKind::SignIn, start, true, false) {}
};
