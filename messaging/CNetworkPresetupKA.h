#pragma once

#include <memory>
#include <string>

#include "messaging/CSimpleNetworkMessage.h"

// "message_ka": keeps the recipient's end of the outgoing pre-set-up tunnel alive, naming the tunnel's message id.
class CNetworkPresetupKA : public CSimpleNetworkMessage {
public:
    CNetworkPresetupKA(CClient* client, std::shared_ptr<MESSAGING::CMessageBase> message,
                       std::unique_ptr<IConsequence> callback, const std::string& messageId);
};
