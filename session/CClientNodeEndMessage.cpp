#include "client/CClient.h"
#include "contacts/CBuddy.h"
#include "contacts/JsonValues.h"
#include "contacts/vocabulary/NameTexts.h"
#include "foundation/ClientLog.h"
#include "foundation/JsonRead.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CPacketInfo.h"
#include "session/CClientNode.h"
#include "session/IncomingMessage.h"
#include "session/OutgoingMessage.h"
#include "session/VoiceHistory.h"
#include "session/VoiceMessages.h"

// The end of a live voice message: an incoming one is checked for lost packets; one of the client's own that the
// supernode cut is reported to the controller.

namespace {

using BUDDY_::MemberOf;

// A message missing more than this share of its packets counts as lossy.
constexpr int kMaxLossPercent = 15;
// Delivery states of a voice record.
constexpr int kDeliveryLossy = 255;
constexpr int kDeliveryDelivered = 8;

}  // namespace

bool CClientNode::CheckLoss(IncomingMessage& message, std::uint32_t size, bool restoreDelivered) {
    if (size == 0) {
        return false;
    }
    const bool lossy = message.GetMissingPercent(size) > kMaxLossPercent;
    const auto record = message.GetHistoryItem();
    const auto& history = m_services.history;
    if (!record || !history) {
        return lossy;
    }
    if (lossy) {
        history->SetDeliveryStatus(record, kDeliveryLossy);
    } else if (restoreDelivered && !message.IsLive() && history->GetDeliveryStatus(record) == kDeliveryLossy) {
        history->SetDeliveryStatus(record, kDeliveryDelivered);
        history->ClearInUse(record);
    }
    return lossy;
}

void CClientNode::OnEndMessage(const Incoming& in) {
    const Json::Value& id = MemberOf(in.command, "message_id");
    if (!m_client || !m_services.messages || !foundation::IsNonEmptyJsonText(id)) {
        return;
    }
    const Json::Value& channel = MemberOf(in.command, "channel");
    const bool channelForm = channel.isBool() && channel.asBool();
    const std::wstring sender = TrimSpaces(Utf8ToWide(in.packet->senderName));
    auto item = FindSender(sender, channelForm);
    const Json::Value& onBehalf = MemberOf(in.command, "on_behalf");
    if (!item && onBehalf.isString()) {
        const auto account = m_client->GetDispatchAccount();
        if (account && account->HasName(sender)) {
            item = FindSender(TrimSpaces(Utf8ToWide(onBehalf.asString())), channelForm);
        }
    }
    if (!item) {
        return;
    }
    const std::string messageId = id.asString();
    if (const auto message = m_services.messages->FindMessage(item, messageId)) {
        const bool lossy = CheckLoss(*message, JsonReadUInt(MemberOf(in.command, "size"), 0), true);
        m_client->OnMessageInTunnelStart(message->GetMessageIn(), std::string(), lossy);
        if (lossy) {
            ReplyError(in, "lost packets");
        } else {
            ReplySuccess(in);
        }
        return;
    }
    // The supernode cut one of the client's own messages; it expects no answer.
    if (const auto own = m_services.messages->FindMessageOut(item, messageId)) {
        LogTagToClient(m_client, L"COMMAND", kLogError, L"Disconnect: sn has interrupted msg [%d]",
                       static_cast<int>(JsonReadUInt(id, 0)));
        // The body stays out of the log: logs travel in problem reports.
        LogTagToClient(m_client, L"COMMAND", kLogError, L"Interrupting end_message (%u bytes)",
                       static_cast<unsigned>(in.packet->length));
        const Json::Value& interruptedBy = MemberOf(in.command, "interrupted_by");
        const std::wstring speaker =
            foundation::IsNonEmptyJsonText(interruptedBy) ? TrimSpaces(Utf8ToWide(interruptedBy.asString())) : L"";
        m_client->OnMessageOutInterrupted(own->GetMessageOut(), speaker);
    }
}
