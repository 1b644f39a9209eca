#pragma once

#include <memory>
#include <string>
#include <vector>

#include "session/CNetworkSubscribeBase.h"

namespace BUDDY_ {
class CChannel;
class CItem;
}  // namespace BUDDY_

// Ends the session's subscriptions to a user, a channel or a set of items at the current supernode.
class CNetworkUnsubscribe : public CNetworkSubscribeBase {
public:
    CNetworkUnsubscribe(CClient* client, const std::wstring& userName,
                        std::unique_ptr<IConsequence> callback = nullptr);
    CNetworkUnsubscribe(CClient* client, const std::shared_ptr<BUDDY_::CChannel>& channel,
                        std::unique_ptr<IConsequence> callback = nullptr);
    // One request per part of the users and connected channels among `items`.
    CNetworkUnsubscribe(CClient* client, const std::vector<std::shared_ptr<BUDDY_::CItem>>& items,
                        std::unique_ptr<IConsequence> callback = nullptr);
};
