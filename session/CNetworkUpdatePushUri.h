#pragma once

#include <memory>

#include "session/CNetworkSubscribeBase.h"

// Registers the client's push addresses at the current supernode, enciphered for the dispatch account where the
// request's connection does not run TLS.
class CNetworkUpdatePushUri : public CNetworkSubscribeBase {
public:
    explicit CNetworkUpdatePushUri(CClient* client, std::unique_ptr<IConsequence> callback = nullptr);

protected:
    bool PrepareEnvelope(CPacketWriter& writer) override;
};
