#pragma once

#include <memory>

#include "session/CNetworkSubscribeBase.h"

// Subscribes the session again to the whole contact list: every contact (but those awaiting authorisation) and every
// connected channel; a channel with no user online is shown connecting (code 6) until the network reports it again.
class CNetworkResubscribe : public CNetworkSubscribeBase {
public:
    explicit CNetworkResubscribe(CClient* client, std::unique_ptr<IConsequence> callback = nullptr);
};
