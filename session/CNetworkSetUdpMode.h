#pragma once

#include <memory>

#include "session/CNetworkSubscribeBase.h"

// Tells the current supernode that the link has switched to TCP only.
class CNetworkSetUdpMode : public CNetworkSubscribeBase {
public:
    explicit CNetworkSetUdpMode(CClient* client, std::unique_ptr<IConsequence> callback = nullptr);
};
