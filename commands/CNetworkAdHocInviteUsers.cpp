/*
 * Sends the invitation for an existing conversation and applies the reply to the same object. The
 * conversation is held from construction on, so it is there to update when the reply arrives.
 */
#include "commands/CNetworkAdHocInviteUsers.h"

#include "client/CClient.h"
#include "contacts/CAdHoc.h"
#include "contacts/CAdHocList.h"
#include "foundation/vocabulary/JsonObjectWriter.h"

namespace {

std::string InviteBody(const BUDDY_::CAdHoc& conversation, const std::string& userArray) {
    return foundation::JsonObjectWriter()
        .AddText("command", "add_to_conversation")
        .AddText("id", conversation.GetKey())
        .AddRaw("users", userArray)
        .Text();
}

}  // namespace

// `conversation` must not be null: its key goes into the body. The base is initialized before the
// member, so the body is built before the pointer is moved away.
CNetworkAdHocInviteUsers::CNetworkAdHocInviteUsers(CClient* client, std::shared_ptr<BUDDY_::CAdHoc> conversation,
                                                   const std::vector<std::shared_ptr<BUDDY_::CItem>>& users,
                                                   std::unique_ptr<IConsequence> callback)
    : CNetworkAdHocBase(client, InviteBody(*conversation, UserArray(users)), std::move(callback)),
      m_conversation(std::move(conversation)) {}

void CNetworkAdHocInviteUsers::OnSuccess(const Json::Value& reply) {
    m_conversation->ReadJson(reply["conversation"]);
    // Without a contact list only the stamp is skipped; the conversation is updated all the same.
    if (BUDDY_::CAdHocList* conversations = Conversations()) {
        conversations->SetTimestamp(reply["cts"]);
    }
    m_client->RefreshContactViews();
}
