#pragma once

#include "session/CNetworkLocationSendInt.h"

// Tells the supernode again whether it may hold the user's messages while offline; fails silently.
class CNetworkSupernodeCheckOfflineMode : public CNetworkLocationSendInt {
public:
    CNetworkSupernodeCheckOfflineMode(CClient* client, std::shared_ptr<CDispatcher> dispatcher)
        : CNetworkLocationSendInt(client, std::move(dispatcher), SupernodeJobKind::CheckOfflineMode, false, false,
                                  false) {}
};
