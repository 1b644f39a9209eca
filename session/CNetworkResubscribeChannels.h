#pragma once

#include <memory>
#include <vector>

#include "session/CNetworkSubscribeBase.h"

namespace BUDDY_ {
class CItem;
}  // namespace BUDDY_

// Subscribes the session again to the connected channels among those given, each shown connecting (code 6) until the
// network reports it again.
class CNetworkResubscribeChannels : public CNetworkSubscribeBase {
public:
    CNetworkResubscribeChannels(CClient* client, const std::vector<std::shared_ptr<BUDDY_::CItem>>& channels,
                                std::unique_ptr<IConsequence> callback = nullptr);
};
