#pragma once

#include <memory>

#include "session/CNetworkSubscribeBase.h"

// Asks the current supernode for the messages, channel alerts among them, that came while the user was offline.
class CNetworkGetAllOfflineMessages : public CNetworkSubscribeBase {
public:
    explicit CNetworkGetAllOfflineMessages(CClient* client, std::unique_ptr<IConsequence> callback = nullptr);
};
