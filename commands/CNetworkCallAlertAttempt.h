#pragma once

#include "commands/CNetworkSendContentAttempt.h"

// One request of a call alert: a content request with the alert's texts and timeout (20000 ms), its body never
// compressed, a failure of the exchange not logged of its own.
class CNetworkCallAlertAttempt : public CNetworkSendContentAttempt {
public:
    CNetworkCallAlertAttempt(CClient* client, std::shared_ptr<BUDDY_::CItem> recipient, std::string body,
                             std::string sendId, const CNetworkLocation& location, bool viaAlternate,
                             std::vector<std::uint8_t> contentKey);

    static const Family kAlert;
};
