#pragma once

#include <memory>

#include "commands/CNetworkSubscribeBase2.h"

namespace BUDDY_ {
class CChannel;
}

// Disconnects the user from a channel at the supernode. Made by the controller when a channel is disconnected.
class CNetworkChannelDisconnect : public CNetworkSubscribeBase2 {
public:
    // `callback` may be null.
    CNetworkChannelDisconnect(CClient* client, const BUDDY_::CChannel& channel,
                              std::unique_ptr<IConsequence> callback = nullptr);
};
