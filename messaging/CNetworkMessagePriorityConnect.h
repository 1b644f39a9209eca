#pragma once

#include "messaging/CNetworkMessageConnect.h"
#include "net/CNetworkLocation.h"

// "message" to a multi-user recipient, reported with priority. Its single recipient's locations are resolved at
// once, so that its maker can read the first of them.
class CNetworkMessagePriorityConnect : public CNetworkMessageConnect {
public:
    CNetworkMessagePriorityConnect(CClient* client, std::shared_ptr<CDispatcher> dispatcher,
                                   const std::vector<std::shared_ptr<BUDDY_::CItem>>& recipients, std::string messageId,
                                   std::string uid, const std::shared_ptr<CAudioFilter>& encoder,
                                   std::shared_ptr<CAudioEncipher> cipher, std::string eid);

    // The first location of the recipient; unusable when it has none.
    const CNetworkLocation& GetFirstAddress() const { return m_firstAddress; }

private:
    CNetworkLocation m_firstAddress;
};
