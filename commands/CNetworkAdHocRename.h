#pragma once

#include <memory>
#include <string>

#include "commands/CNetworkAdHocBase.h"

namespace BUDDY_ {
class CAdHoc;
}

// Renames a conversation ("rename_conversation"); on success the new name becomes its profile full name, which it
// shows.
class CNetworkAdHocRename : public CNetworkAdHocBase {
public:
    // `callback` may be null.
    CNetworkAdHocRename(CClient* client, std::shared_ptr<BUDDY_::CAdHoc> conversation, std::wstring name,
                        std::unique_ptr<IConsequence> callback);

private:
    void OnSuccess(const Json::Value& reply) override;

    const std::shared_ptr<BUDDY_::CAdHoc> m_conversation;
    const std::wstring m_name;
};
