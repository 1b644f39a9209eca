/*
 * Builds the whole JSON body in the constructor, then leaves the sending to the base job and waits
 * in two hooks. OnReply handles a parsed answer and OnUnreached an ending without one. Both share
 * m_reported, so the client is told of the paused message at most once.
 */
#include "messaging/CNetworkMessagePause.h"

#include "client/CClient.h"
#include "contacts/CItem.h"
#include "foundation/Guid.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "foundation/vocabulary/TextConvert.h"
#include "messaging/CMessageOut.h"

CNetworkMessagePause::CNetworkMessagePause(CClient* client, std::shared_ptr<MESSAGING::CMessageBase> presetup,
                                           std::unique_ptr<IConsequence> callback,
                                           std::shared_ptr<MESSAGING::CMessageOut> paused)
    : CSimpleNetworkMessage(client, std::move(presetup), std::move(callback)), m_paused(std::move(paused)) {
    const std::string uid = GuidToStringA(nullptr, false);
    // The message and the body must carry the same uid, so both take it from this one local.
    if (GetMessage()) {
        GetMessage()->SetUid(uid);
    }
    const auto& recipient = GetRecipient();
    foundation::JsonObjectWriter writer;
    writer.AddText("command", "message_pause")
        .AddText("to", recipient ? WideToUtf8(recipient->GetName()) : std::string())
        .AddText("uid", uid);
    if (m_paused && !m_paused->Eid().empty()) {
        writer.AddText("eid", m_paused->Eid());
    }
    writer.AddInteger("size", m_paused ? m_paused->GetSentCount() : 0);
    SetBody(writer.Text());
}

void CNetworkMessagePause::OnReply(bool accepted, const std::string& error) {
    // Setting the flag on acceptance too makes any refusal parsed later count for nothing.
    if (accepted) {
        m_reported = true;
        return;
    }
    // A "lost packets" refusal returns without setting m_reported.
    if (error == "lost packets" || m_reported || !m_paused) {
        return;
    }
    m_reported = true;
    Client()->OnMessageOutUndelivered(m_paused, false);
}

void CNetworkMessagePause::OnUnreached() {
    if (m_reported || !m_paused) {
        return;
    }
    m_reported = true;
    Client()->OnMessageOutUndelivered(m_paused, true);
}
