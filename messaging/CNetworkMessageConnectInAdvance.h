#pragma once

#include "messaging/CNetworkMessageInt.h"

// "message_setup" to every location of one contact: pre-sets up a tunnel for the next message, without message id;
// the first reply names it.
class CNetworkMessageConnectInAdvance : public CNetworkMessageInt {
public:
    CNetworkMessageConnectInAdvance(CClient* client, std::shared_ptr<CDispatcher> dispatcher,
                                    const std::shared_ptr<BUDDY_::CItem>& recipient, std::string uid,
                                    const std::shared_ptr<CAudioFilter>& encoder,
                                    std::shared_ptr<CAudioEncipher> cipher, std::string eid);
};
