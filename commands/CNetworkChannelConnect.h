#pragma once

#include <memory>
#include <string>

#include "commands/CNetworkSubscribeBase2.h"

namespace BUDDY_ {
class CChannel;
}

// Connects the user to a channel at the supernode, with the channel's password hash when it has one; a channel that
// is not in the contact list is connected to listen only. Made by the controller when a channel is connected.
class CNetworkChannelConnect : public CNetworkSubscribeBase2 {
public:
    // `passwordHash` may be empty; `callback` may be null.
    CNetworkChannelConnect(CClient* client, const BUDDY_::CChannel& channel, const std::string& passwordHash,
                           std::unique_ptr<IConsequence> callback = nullptr);
};
