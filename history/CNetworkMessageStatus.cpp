/*
 * Tells the sender of a message what became of it, as a "receipt" command in JSON. Both
 * constructors fill the members and then let BuildBody write the command from them; OnReply reads
 * the server's answer, and OnFinished passes the outcome to the callback. The second constructor
 * makes a repeat of an earlier receipt, marked by m_retry.
 */
#include "history/CNetworkMessageStatus.h"

#include "client/CClient.h"
#include "contacts/CItem.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/CHistoryItem.h"
#include "messaging/SignallingReply.h"
#include "net/CDispatcher.h"

namespace {

const char* KindName(int kind) {
    switch (kind) {
        case CNetworkMessageStatus::kAlert:
            return "alert";
        case CNetworkMessageStatus::kImage:
            return "image";
        case CNetworkMessageStatus::kLocation:
            return "location";
        case CNetworkMessageStatus::kText:
            return "text_message";
        // Any kind not listed above is reported as audio.
        default:
            return "audio";
    }
}

const char* StatusName(int status) {
    switch (status) {
        case CNetworkMessageStatus::kReceived:
            return "received";
        case CNetworkMessageStatus::kViewed:
            return "viewed";
        case CNetworkMessageStatus::kFatalError:
            return "error_fatal";
        case CNetworkMessageStatus::kResendError:
            return "error_resend";
        // An unknown status does not stop the receipt: it goes out with an empty "status".
        default:
            return "";
    }
}

std::shared_ptr<CSocketServer> LinkOf(CClient* client) {
    return client ? client->GetSocketDispatcher() : nullptr;
}

}  // namespace

// The base gets a copy of sender because it is built before m_sender, which then takes the pointer
// over.
CNetworkMessageStatus::CNetworkMessageStatus(CClient* client, std::shared_ptr<BUDDY_::CItem> sender,
                                             std::shared_ptr<CHistoryItem> item, int kind, int status, Done onDone)
    : CNetworkDirectConv(client, LinkOf(client), sender, L"MessageStatus"),
      m_sender(std::move(sender)),
      m_item(std::move(item)),
      m_kind(kind),
      m_status(status),
      m_ts(client ? client->ToServerTime(nullptr) : 0),
      m_retry(false),
      m_onDone(std::move(onDone)) {
    BuildBody();
}

// The repeat copies m_ts, so it carries the time of the first receipt, not that of the new
// attempt. The link is asked for anew, as the dispatcher may hold another one by now.
CNetworkMessageStatus::CNetworkMessageStatus(CClient* client, const CNetworkMessageStatus& receipt)
    : CNetworkDirectConv(client, LinkOf(client), receipt.m_sender, L"MessageStatus"),
      m_sender(receipt.m_sender),
      m_item(receipt.m_item),
      m_kind(receipt.m_kind),
      m_status(receipt.m_status),
      m_ts(receipt.m_ts),
      m_retry(true),
      m_onDone(receipt.m_onDone) {
    BuildBody();
}

// The echo contact keeps no history of ours: it gets no receipt.
void CNetworkMessageStatus::BuildBody() {
    // Returning here leaves m_text empty and sets no body.
    if (!m_sender || m_sender->IsEchoContact()) {
        return;
    }
    // The id is the item's unique server id, by which the receipt names the message; without an
    // item it is empty.
    m_text = foundation::JsonObjectWriter()
                 .AddText("command", "receipt")
                 .AddText("for", KindName(m_kind))
                 .AddText("id", m_item ? m_item->GetUniqueServerId() : std::string())
                 .AddText("to", WideToUtf8(m_sender->GetName()))
                 .AddInteger("ts", m_ts)
                 .AddText("status", StatusName(m_status))
                 .Text();
    SetBody(m_text);
}

bool CNetworkMessageStatus::OnReply(const Json::Value& reply, std::string& error) {
    const MESSAGING::SignallingReply read = MESSAGING::ReadSignallingReply(reply);
    error = read.error;
    return read.accepted;
}

void CNetworkMessageStatus::OnFinished(bool reached, const std::vector<std::string>&) {
    if (m_onDone) {
        // lock() gives null when no shared pointer owns this job any more, where shared_from_this
        // would throw, so the callback must be ready for a null job. A repeat carries the same
        // callback and reports to it again.
        m_onDone(weak_from_this().lock(), reached);
    }
}
