#pragma once

#include "messaging/CNetworkMessageInt.h"

// "message" to every location of every recipient: the announcement of a message at push-to-talk start, with the
// pre-set-up tunnel's message id or a new one.
class CNetworkMessageConnect : public CNetworkMessageInt {
public:
    CNetworkMessageConnect(CClient* client, std::shared_ptr<CDispatcher> dispatcher,
                           const std::vector<std::shared_ptr<BUDDY_::CItem>>& recipients, std::string messageId,
                           std::string uid, const std::shared_ptr<CAudioFilter>& encoder,
                           std::shared_ptr<CAudioEncipher> cipher, std::string eid);
};
