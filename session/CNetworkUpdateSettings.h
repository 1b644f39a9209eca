#pragma once

#include <memory>

#include "session/CNetworkSubscribeBase.h"

// Tells the current supernode the session's time-outs after the keep-alive settings changed.
class CNetworkUpdateSettings : public CNetworkSubscribeBase {
public:
    explicit CNetworkUpdateSettings(CClient* client, std::unique_ptr<IConsequence> callback = nullptr);
};
