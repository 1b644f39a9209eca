/*
 * Answers the commands that open, keep, cancel and pause an incoming voice tunnel. The handlers
 * share the tunnels that the voice messages look up by contact, and m_preSetup, which
 * OnMessageSetup takes from the settings and the other handlers check through IsPresetupReady.
 * Each one finds the contact from the packet's sender name and, for a known contact, refreshes the
 * reply route before touching the tunnel. A setup creates the message, a pause takes the finished
 * burst out of the tunnel, checks it for loss and passes it to the client.
 */
#include "client/CClient.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/JsonValues.h"
#include "contacts/vocabulary/NameTexts.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/ClientLog.h"
#include "foundation/Clocks.h"
#include "foundation/JsonRead.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CPacketInfo.h"
#include "session/CClientNode.h"
#include "session/CommandMembers.h"
#include "session/IncomingMessage.h"
#include "session/IncomingTunnel.h"
#include "session/VoiceMessages.h"

// The pre-set-up tunnels: a contact announces a message in advance with key and codec, keeps it alive, cancels it,
// and ends each burst of media sent through it with a pause.

namespace {

using BUDDY_::MemberOf;

// Message ids a keep-alive never names.
constexpr std::uint32_t kNoMessageId = 0;
// The largest 32-bit value, 2^32 - 1; like 0, it is turned away before a tunnel is looked up.
constexpr std::uint32_t kInvalidMessageId = 4294967295U;

}  // namespace

// Null without a client, a contact list or a sender name that is more than spaces. Callers treat
// null differently: a setup is refused, while cancel, keep-alive and pause report success.
std::shared_ptr<BUDDY_::CBuddy> CClientNode::FindSenderContact(const Incoming& in) const {
    const auto list = m_client ? m_client->GetBuddyList() : nullptr;
    const std::wstring name = TrimSpaces(Utf8ToWide(in.packet->senderName));
    return list && !name.empty() ? list->FindBuddy(name) : nullptr;
}

// The callers use m_client and the voice messages without further checks once this returned true.
bool CClientNode::IsPresetupReady() const {
    return m_preSetup != 0 && m_client && m_services.messages;
}

void CClientNode::OnMessageSetup(const Incoming& in) {
    if (!m_client || !m_services.messages) {
        ReplyError(in, "not implemented");
        return;
    }
    // Read again at every setup, so a changed setting counts from the next one; without settings
    // the earlier value stays.
    if (const auto settings = m_client->GetSettings()) {
        m_preSetup = settings->GetPresetupEnabled(true) ? 1 : 0;
    }
    const auto contact = FindSenderContact(in);
    // Checked before the route is learned and a message is created, so a refusal here leaves both
    // alone.
    if (session::TextMember(in.command, "codec").empty() || !contact) {
        ReplyError(in, std::string());
        return;
    }
    LearnSenderRoute(in.reply, contact, *in.packet);
    const auto message = m_services.messages->CreateMessageIn(contact, m_dispatcher);
    if (!message) {
        ReplyError(in, std::string());
        return;
    }
    if (const Json::Value& uid = MemberOf(in.command, "uid"); uid.isString()) {
        message->SetUid(uid.asString());
    }
    message->SetConnection(in.reply);
    if (MemberOf(in.command, "key").isString()) {
        // That a key arrived, never the key.
        LogToClient(m_client, kLogInfo, L"Got new key for tunnel %s", contact->GetName());
    }
    // The key and codec must be read before the client is told of the message and before the codec
    // header is checked below.
    if (!ReadVoiceSetup(in.command, *message)) {
        ReplyError(in, "unable to decrypt");
        return;
    }
    std::string reason;
    if (!m_client->OnMessagePresetup(message->GetMessageIn(), reason)) {
        ReplyError(in, reason);
        return;
    }
    // The client has accepted the message by now, so the contact's tunnel is removed again;
    // otherwise a later keep-alive or pause could still find it.
    if (!message->CanUseCodecHeader()) {
        LogToClient(m_client, kLogError, L"presetup from %s has got invalid codec hdr",
                    Utf8ToWide(in.packet->senderName));
        m_services.messages->RemoveInTunnel(contact);
        ReplyError(in, "not implemented");
        return;
    }
    // The id goes out as a bare number: id 7 gives {"status":"success","message_id":7}.
    Reply(in, "{\"status\":\"success\",\"message_id\":" + std::to_string(message->GetMessageId()) + "}");
}

void CClientNode::OnMessageCancel(const Incoming& in) {
    if (!IsPresetupReady()) {
        ReplyError(in, "not implemented");
        return;
    }
    // An unknown sender has nothing to cancel and still gets success.
    if (const auto contact = FindSenderContact(in)) {
        LearnSenderRoute(in.reply, contact, *in.packet);
        m_services.messages->RemoveInTunnel(contact);
    }
    ReplySuccess(in);
}

void CClientNode::OnMessageKeepAlive(const Incoming& in) {
    if (!IsPresetupReady()) {
        ReplyError(in, "not implemented");
        return;
    }
    // An empty text means success. For a known contact it starts as "bad mid" and is cleared once
    // a tunnel is found: a missing id reads as 0 and keeps the error, while id 12 with a tunnel
    // present clears it.
    std::string error;
    if (const auto contact = FindSenderContact(in)) {
        LearnSenderRoute(in.reply, contact, *in.packet);
        error = "bad mid";
        const std::uint32_t id = JsonReadUInt(MemberOf(in.command, "message_id"), 0);
        const auto tunnel =
            id != kNoMessageId && id != kInvalidMessageId ? m_services.messages->FindInTunnel(contact) : nullptr;
        if (tunnel) {
            tunnel->OnKeepAliveReceived();
            error.clear();
        }
    }
    if (error.empty()) {
        ReplySuccess(in);
    } else {
        ReplyError(in, error);
    }
}

void CClientNode::OnMessagePause(const Incoming& in) {
    if (!IsPresetupReady()) {
        ReplyError(in, "not implemented");
        return;
    }
    LogToClient(m_client, kLogInfo, L"OnMessagePreSetupBreak from %s", Utf8ToWide(in.packet->senderName));
    const auto contact = FindSenderContact(in);
    if (!contact) {
        // An unknown sender gets success, whereas a known contact without a tunnel gets "not
        // found" below.
        ReplySuccess(in);
        return;
    }
    LearnSenderRoute(in.reply, contact, *in.packet);
    const std::string uid = session::TextMember(in.command, "uid");
    const auto tunnel = m_services.messages->FindInTunnel(contact);
    if (!tunnel) {
        ReplyError(in, "not found");
        return;
    }
    // Only a burst that has begun is handed over; the tunnel keeps a fresh message for the next one.
    if (const auto message = tunnel->RenewInTunnel(uid)) {
        plat::FILETIME now{};
        GetSystemFileTime(&now);
        message->SetTime(now);
        // A loss of 15 percent still passes and 16 does not; a missing size reads as 0 and is
        // never lossy. The false keeps a record already marked lossy from being set back to
        // delivered.
        const bool lossy = CheckLoss(*message, JsonReadUInt(MemberOf(in.command, "size"), 0), false);
        // The client gets the message even if it is lossy; the error reply only tells the sender.
        m_client->OnMessageInTunnelStart(message->GetMessageIn(), uid, lossy);
        if (lossy) {
            ReplyError(in, "lost packets");
            return;
        }
    }
    ReplySuccess(in);
}
