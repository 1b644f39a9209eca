#pragma once

#include <memory>
#include <string>
#include <vector>

#include "commands/CNetworkAdHocBase.h"
#include "commands/Services.h"

// Makes an ad-hoc conversation of `users` ("create_conversation"). A successful reply that names a conversation
// the container does not hold adds it, takes the reply's stamp, connects the conversation and records its creation
// in the history; a conversation already held changes nothing.
class CNetworkAdHocCreate : public CNetworkAdHocBase {
public:
    // `callback` may be null.
    CNetworkAdHocCreate(CClient* client, const std::vector<std::shared_ptr<BUDDY_::CItem>>& users,
                        const std::wstring& name, commands::Services services, std::unique_ptr<IConsequence> callback);

private:
    void OnSuccess(const Json::Value& reply) override;

    const commands::Services m_services;
};
