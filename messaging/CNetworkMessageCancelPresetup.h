#pragma once

#include <memory>

#include "messaging/CSimpleNetworkMessage.h"

// "message_cancel": the recipient drops its end of the outgoing pre-set-up tunnel.
class CNetworkMessageCancelPresetup : public CSimpleNetworkMessage {
public:
    CNetworkMessageCancelPresetup(CClient* client, std::shared_ptr<MESSAGING::CMessageBase> message);
};
