/*
 * Sends the request for a new conversation and, on a successful reply, brings the conversation
 * into the client. The reply is first read into the container, and the resulting object is then
 * looked up by its id, shown in the views, connected and recorded in the history. Each stage
 * depends on the one before it, so a reply that fails an early check leaves the later ones undone.
 */
#include "commands/CNetworkAdHocCreate.h"

#include "client/CClient.h"
#include "contacts/CAdHoc.h"
#include "contacts/CAdHocList.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "foundation/vocabulary/TextConvert.h"

namespace {

// The history's event of a conversation made.
constexpr int kConversationCreated = 17;

// `userArray` is already JSON and goes in raw; as text it would become one quoted string.
std::string CreateBody(const std::wstring& name, const std::string& userArray) {
    return foundation::JsonObjectWriter()
        .AddText("command", "create_conversation")
        .AddText("conversation_name", WideToUtf8(name))
        .AddRaw("users", userArray)
        .Text();
}

}  // namespace

CNetworkAdHocCreate::CNetworkAdHocCreate(CClient* client, const std::vector<std::shared_ptr<BUDDY_::CItem>>& users,
                                         const std::wstring& name, commands::Services services,
                                         std::unique_ptr<IConsequence> callback)
    : CNetworkAdHocBase(client, CreateBody(name, UserArray(users)), std::move(callback)),
      m_services(std::move(services)) {}

void CNetworkAdHocCreate::OnSuccess(const Json::Value& reply) {
    BUDDY_::CAdHocList* conversations = Conversations();
    const Json::Value& id = reply["id"];
    // The id's type is tested before the container is touched, since the lookup below needs it as
    // a string.
    if (!conversations || !id.isString() || !conversations->UpdateFromJson(reply)) {
        return;
    }
    conversations->SetTimestamp(reply["cts"]);
    const auto conversation = conversations->FindByKey(id.asString());
    if (!conversation) {
        return;
    }
    m_client->OnContactUpdated(conversation);
    m_client->RefreshItemViews(conversation);
    // Both flags are set before the connect call, so that it already sees the conversation in that
    // state.
    conversation->SetConnected(true);
    conversation->SetConnectRequested(true);
    m_client->ConnectChannel(conversation, true, {});
    // The history service is optional; without it the conversation is still made and connected.
    if (m_services.addChannelEvent) {
        m_services.addChannelEvent(conversation, kConversationCreated);
    }
}
