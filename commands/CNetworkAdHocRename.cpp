/*
 * Sends a new name for a conversation and applies it locally only after the supernode accepted it.
 * The name is kept in the command for that purpose, as the name shown comes from the request and
 * not from the reply.
 */
#include "commands/CNetworkAdHocRename.h"

#include "client/CClient.h"
#include "contacts/CAdHoc.h"
#include "contacts/CAdHocList.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "foundation/vocabulary/TextConvert.h"

namespace {

std::string RenameBody(const BUDDY_::CAdHoc& conversation, const std::wstring& name) {
    return foundation::JsonObjectWriter()
        .AddText("command", "rename_conversation")
        .AddText("id", conversation.GetKey())
        .AddText("conversation_name", WideToUtf8(name))
        .Text();
}

}  // namespace

// The body is built from `name` before the last initializer moves it into the member;
// `conversation` must not be null.
CNetworkAdHocRename::CNetworkAdHocRename(CClient* client, std::shared_ptr<BUDDY_::CAdHoc> conversation,
                                         std::wstring name, std::unique_ptr<IConsequence> callback)
    : CNetworkAdHocBase(client, RenameBody(*conversation, name), std::move(callback)),
      m_conversation(std::move(conversation)),
      m_name(std::move(name)) {}

void CNetworkAdHocRename::OnSuccess(const Json::Value& reply) {
    m_conversation->SetProfileFullName(m_name);
    // Without a contact list the new name still applies and only the stamp is left out.
    if (BUDDY_::CAdHocList* conversations = Conversations()) {
        conversations->SetTimestamp(reply["cts"]);
    }
    m_client->RefreshContactViews();
}
