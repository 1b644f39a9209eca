#pragma once

#include <memory>
#include <vector>

#include "commands/CNetworkAdHocBase.h"

namespace BUDDY_ {
class CAdHoc;
}

// Invites `users` to a conversation ("add_to_conversation"); a successful reply's "conversation" object is read
// into it and its stamp taken.
class CNetworkAdHocInviteUsers : public CNetworkAdHocBase {
public:
    // `callback` may be null.
    CNetworkAdHocInviteUsers(CClient* client, std::shared_ptr<BUDDY_::CAdHoc> conversation,
                             const std::vector<std::shared_ptr<BUDDY_::CItem>>& users,
                             std::unique_ptr<IConsequence> callback);

private:
    void OnSuccess(const Json::Value& reply) override;

    const std::shared_ptr<BUDDY_::CAdHoc> m_conversation;
};
