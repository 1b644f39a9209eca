/*
 * Ties a direct exchange with a recipient to a completion callback. OnReply judges a reply, and
 * OnFinished passes the end to OnDone, which updates the message and calls the callback.
 */
#include "commands/CNetworkMessageBase.h"

#include "client/CClient.h"
#include "commands/CErrCode.h"
#include "messaging/CMessageBase.h"
#include "messaging/SignallingReply.h"
#include "net/CDispatcher.h"

namespace {

std::shared_ptr<CSocketServer> LinkOf(CClient* client) {
    return client ? client->GetSocketDispatcher() : nullptr;
}

}  // namespace

// The recipient is copied into the base, which is built first; moving it there would leave
// m_recipient empty.
CNetworkMessageBase::CNetworkMessageBase(CClient* client, std::shared_ptr<BUDDY_::CItem> recipient,
                                         std::shared_ptr<MESSAGING::CMessageBase> message, std::wstring name,
                                         std::unique_ptr<IConsequence> callback)
    : CNetworkDirectConv(client, LinkOf(client), recipient, std::move(name)),
      m_callback(std::move(callback)),
      m_message(std::move(message)),
      m_recipient(std::move(recipient)) {}

bool CNetworkMessageBase::OnReply(const Json::Value& reply, std::string& error) {
    const MESSAGING::SignallingReply read = MESSAGING::ReadSignallingReply(reply);
    error = read.error;
    return read.accepted;
}

void CNetworkMessageBase::OnFinished(bool reached, const std::vector<std::string>&) {
    OnDone(reached);
}

// An exchange that no location accepted fails with 1, whether or not a reply named an error.
void CNetworkMessageBase::OnDone(bool accepted) {
    // The exchange lets the first caller through; a later one leaves before touching the message
    // or the callback.
    if (m_fired.exchange(true)) {
        return;
    }
    // Comes before the callback, which thus finds the location already set. The address alone is
    // tested, not `accepted`.
    if (m_message && GetTarget().GetAddress().IsUsable()) {
        m_message->SetLocation(GetTarget().GetAddress());
    }
    const int code = accepted ? 0 : 1;
    if (m_callback) {
        m_callback->Invoke(std::make_shared<NDetail::CErrCode>(code), code);
    }
}
