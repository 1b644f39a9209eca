/*
 * Asks the supernode to take the user out of a conversation and, once that succeeded, removes it
 * locally. The container, the contact windows and the history are updated in that order, from the
 * conversation object held since construction.
 */
#include "commands/CNetworkAdHocLeave.h"

#include "client/CClient.h"
#include "contacts/CAdHoc.h"
#include "contacts/CAdHocList.h"
#include "foundation/vocabulary/JsonObjectWriter.h"

namespace {

// The history's event of a conversation left.
constexpr int kConversationLeft = 18;

std::string LeaveBody(const BUDDY_::CAdHoc& conversation) {
    return foundation::JsonObjectWriter()
        .AddText("command", "leave_conversation")
        .AddText("id", conversation.GetKey())
        .Text();
}

}  // namespace

// `conversation` must not be null; the body takes its key before the pointer is moved into the
// member.
CNetworkAdHocLeave::CNetworkAdHocLeave(CClient* client, std::shared_ptr<BUDDY_::CAdHoc> conversation,
                                       commands::Services services, std::unique_ptr<IConsequence> callback)
    : CNetworkAdHocBase(client, LeaveBody(*conversation), std::move(callback)),
      m_conversation(std::move(conversation)),
      m_services(std::move(services)) {}

void CNetworkAdHocLeave::OnSuccess(const Json::Value& reply) {
    if (BUDDY_::CAdHocList* conversations = Conversations()) {
        conversations->SetTimestamp(reply["cts"]);
        // The object outlives its removal from the container because this command shares its
        // ownership; its name and the history event below still need it.
        conversations->Remove(m_conversation->GetKey());
    }
    m_client->RemoveContact(m_conversation->GetName(), true);
    m_client->RefreshContactViews();
    if (m_services.addChannelEvent) {
        m_services.addChannelEvent(m_conversation, kConversationLeft);
    }
}
