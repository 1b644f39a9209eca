/*
 * Ends a message at its recipients and decides from the outcome whether to hand it back as
 * undelivered. The base class sends the commands and calls OnReply and OnTargetFailed while it
 * steps; two flags keep the history mark and the undelivered report to at most once each.
 */
#include "messaging/CNetworkMessageDisconnect.h"

#include "client/CClient.h"
#include "contacts/CBuddy.h"
#include "messaging/CMessageOut.h"

namespace {

std::string IdOf(const std::shared_ptr<MESSAGING::CMessageOut>& message) {
    return message ? message->GetMessageId() : std::string();
}

std::string UidOf(const std::shared_ptr<MESSAGING::CMessageOut>& message) {
    return message ? message->Uid() : std::string();
}

}  // namespace

CNetworkMessageDisconnect::CNetworkMessageDisconnect(CClient* client, std::shared_ptr<CDispatcher> dispatcher,
                                                     const std::vector<std::shared_ptr<BUDDY_::CItem>>& recipients,
                                                     const std::shared_ptr<MESSAGING::CMessageOut>& message)
    : CNetworkMessageInt(client, std::move(dispatcher), recipients, IdOf(message), UidOf(message), nullptr, nullptr,
                         false),
      m_message(message) {
    if (m_message) {
        SetSize(m_message->GetSentCount());
    }
}

void CNetworkMessageDisconnect::OnReply(bool accepted, const std::string& error) {
    if (accepted) {
        // Set on acceptance too, so that a loss reported later by another location starts no
        // resend. In the opposite order the history is still marked.
        m_reported = true;
        if (m_message && !m_markedSent) {
            m_markedSent = true;
            m_message->SetHistoryDeliveryStatus(8);
        }
    } else if (error == "lost packets") {
        ReportUndelivered();
    }
}

void CNetworkMessageDisconnect::OnTargetFailed(const std::shared_ptr<BUDDY_::CItem>& recipient) {
    // The cast gives null for a null recipient and for one that is no CBuddy; neither starts a
    // resend.
    const auto* buddy = dynamic_cast<const BUDDY_::CBuddy*>(recipient.get());
    if (buddy && buddy->HasFeature2()) {
        ReportUndelivered();
    }
}

void CNetworkMessageDisconnect::ReportUndelivered() {
    if (m_reported || !m_message) {
        return;
    }
    m_reported = true;
    Client()->OnMessageOutUndelivered(m_message, false);
}
