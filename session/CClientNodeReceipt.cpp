#include "client/CClient.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/JsonValues.h"
#include "contacts/vocabulary/NameTexts.h"
#include "foundation/JsonRead.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CPacketInfo.h"
#include "session/CClientNode.h"
#include "session/CommandMembers.h"
#include "session/ContentHistory.h"
#include "session/SharedImages.h"

// A receipt of one of the user's own sent items: its delivery status in the history, and for an image the transfer
// in the shared images.

// Without the history there is no item to mark, and the command stays unanswered.
void CClientNode::OnReceipt(const Incoming& in) {
    if (!m_services.contentHistory) {
        return;
    }
    const std::string server = session::TextMember(in.command, "server");
    const std::string id = session::TextMember(in.command, "id");
    const std::string status = session::TextMember(in.command, "status");
    const std::string kind = session::TextMember(in.command, "for");
    if (id.empty() || status.empty()) {
        ReplyError(in, "invalid request");
        return;
    }
    if (IsRepeatFromSender(in, id + "+status:" + status)) {
        ReplySuccess(in);
        return;
    }
    const auto item = FindReceiptItem(in);
    if (!item) {
        ReplyError(in, "authorise");
        return;
    }
    if (kind == "image" && m_services.images) {
        const std::int64_t time = session::LocalServerSeconds(JsonReadUInt(BUDDY_::MemberOf(in.command, "ts"), 0),
                                                              m_client->GetServerTimeOffset());
        m_services.images->OnReceipt(item, server, id, time, status);
    }
    m_services.contentHistory->SetDeliveryStatusById(item, id, session::ReceiptKind(kind),
                                                     session::ReceiptDeliveryStatus(status));
    ReplySuccess(in);
}

// The contact or channel the receipt comes from; from the dispatch account, the contact it names.
std::shared_ptr<BUDDY_::CItem> CClientNode::FindReceiptItem(const Incoming& in) const {
    const auto list = m_client->GetBuddyList();
    const std::wstring sender = TrimSpaces(Utf8ToWide(in.packet->senderName));
    if (!list || sender.empty()) {
        return nullptr;
    }
    if (std::shared_ptr<BUDDY_::CItem> contact = list->FindBuddy(sender)) {
        return contact;
    }
    if (auto multiUser = list->FindMultiUserItem(sender)) {
        return multiUser;
    }
    const Json::Value& named = BUDDY_::MemberOf(in.command, "on_behalf");
    return in.fromDispatchAccount && named.isString() ? list->FindBuddy(TrimSpaces(BUDDY_::WideText(named))) : nullptr;
}
