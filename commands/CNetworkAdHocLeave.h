#pragma once

#include <memory>

#include "commands/CNetworkAdHocBase.h"
#include "commands/Services.h"

namespace BUDDY_ {
class CAdHoc;
}

// Leaves a conversation ("leave_conversation"); on success it leaves the container and the windows, and the history
// records that it was left.
class CNetworkAdHocLeave : public CNetworkAdHocBase {
public:
    // `callback` may be null.
    CNetworkAdHocLeave(CClient* client, std::shared_ptr<BUDDY_::CAdHoc> conversation, commands::Services services,
                       std::unique_ptr<IConsequence> callback);

private:
    void OnSuccess(const Json::Value& reply) override;

    const std::shared_ptr<BUDDY_::CAdHoc> m_conversation;
    const commands::Services m_services;
};
