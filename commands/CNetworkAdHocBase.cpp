/*
 * Gives the conversation commands their shared parts: access to the container, the users array for
 * a body, and the encipherment step before sending. Derived classes build their whole body before
 * this constructor runs, so it takes finished text.
 */
#include "commands/CNetworkAdHocBase.h"

#include "client/CClient.h"
#include "commands/RequestEncipher.h"
#include "contacts/CBuddyList.h"
#include "foundation/vocabulary/TextConvert.h"
#include "session/JsonTextArray.h"

namespace {

constexpr int kNotSent = 7;

}  // namespace

CNetworkAdHocBase::CNetworkAdHocBase(CClient* client, std::string body, std::unique_ptr<IConsequence> callback)
    : CNetworkSubscribeBase2(client, L"NetworkAdHoc", L"CNetworkAdHocCreate failure: err msg %s", std::move(body),
                             std::move(callback)) {}

BUDDY_::CAdHocList* CNetworkAdHocBase::Conversations() const {
    const auto list = m_client->GetBuddyList();
    // The pointer owns nothing, so callers fetch it anew for each reply instead of keeping it.
    return list ? &list->GetAdHocList() : nullptr;
}

// Static, so that derived constructors can call it while the base is not yet built. Each user must
// be non-null.
std::string CNetworkAdHocBase::UserArray(const std::vector<std::shared_ptr<BUDDY_::CItem>>& users) {
    std::vector<std::string> names;
    names.reserve(users.size());
    for (const auto& user : users) {
        names.push_back(WideToUtf8(user->GetName()));
    }
    return session::JsonTextArray(names);
}

int CNetworkAdHocBase::PrepareEnvelope(CPacketWriter& writer, CConnection& connection) {
    return commands::EncipherForDispatchAccount(m_client, writer, connection, L"NetworkAdHoc") ? 0 : kNotSent;
}
