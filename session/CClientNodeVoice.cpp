/*
 * Turns one announcing command into an incoming message and answers it. OnMessage resolves the
 * sender, checks the required members, creates the message and lets the helpers fill it: timing,
 * redelivery, channel addressing, details, then cipher and codec. Only the filled message is
 * offered to the client, whose verdict becomes the reply. For an accepted channel message TalkOver
 * then decides whether the user's own outgoing message to that channel must give way.
 */
#include <algorithm>

#include "client/CClient.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "contacts/CSubChannel.h"
#include "contacts/CrosslinkMsgDetailsReaders.h"
#include "contacts/JsonValues.h"
#include "contacts/SameItem.h"
#include "contacts/vocabulary/NameTexts.h"
#include "foundation/Base64.h"
#include "foundation/ClientLog.h"
#include "foundation/Clocks.h"
#include "foundation/JsonRead.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CPacketInfo.h"
#include "session/CClientNode.h"
#include "session/CommandMembers.h"
#include "session/ContentMembers.h"
#include "session/IncomingMessage.h"
#include "session/OutgoingMessage.h"
#include "session/VoiceHistory.h"
#include "session/VoiceMessages.h"

// A live voice message announced by "message": the incoming message is filled from the command and offered to the
// controller.

namespace {

using BUDDY_::MemberOf;

bool IsListMember(const BUDDY_::CItem& item) {
    const auto* contact = dynamic_cast<const BUDDY_::CBuddy*>(&item);
    return contact && contact->IsInList();
}

// False if either is null, so two missing items do not count as the same; TalkOver tests for that
// case separately.
bool IsSame(const std::shared_ptr<BUDDY_::CItem>& a, const std::shared_ptr<BUDDY_::CItem>& b) {
    return a && b && BUDDY_::IsSameItem(*a, *b);
}

// A server time as the message's time, in the client's clock; a zero gives no time and leaves the message's own.
void SetServerTime(IncomingMessage& message, std::int64_t serverSeconds, int offset) {
    if (const std::int64_t local = session::LocalServerSeconds(serverSeconds, offset); local != 0) {
        message.SetTime(UnixTimeToFileTime(local));
    }
}

// The dispatch account's message carries the time it was sent and whether it is still being spoken.
void ApplyDispatchTiming(const Json::Value& command, int offset, IncomingMessage& message) {
    std::int64_t timestamp = 0;
    // An unreadable or negative timestamp leaves the message's time alone.
    if (BUDDY_::ReadTruncatedInt64(MemberOf(command, "timestamp"), timestamp) && timestamp >= 0) {
        SetServerTime(message, timestamp, offset);
    }
    const Json::Value& live = MemberOf(command, "live");
    // Only a JSON true keeps the message live; a missing member or another type counts as not
    // live.
    if (!live.isBool() || !live.asBool()) {
        message.SetNotLive();
    }
}

// The sub-channel kind a channel message names.
int SubChannelKind(const std::string& name) {
    if (name == "mute") {
        return BUDDY_::CChannel::kMuted;
    }
    return name == "admin" ? BUDDY_::CChannel::kModerators : BUDDY_::CChannel::kUntrusted;
}

}  // namespace

void CClientNode::OnMessage(const Incoming& in) {
    if (!m_client || !m_services.messages) {
        return;
    }
    std::wstring name;
    std::wstring author;
    const auto item = ResolveSender(in.packet->senderName, in.command, name, author, in.fromDispatchAccount);
    // An item with one user must be a contact in the list; a multi-user item is let through
    // without that test. A refused sender gets no reply.
    if (!item || (!item->IsMultiUser() && !IsListMember(*item))) {
        return;
    }
    const std::string messageId = session::TextMember(in.command, "message_id");
    const std::string codec = session::TextMember(in.command, "codec");
    // The id and the codec are required, and from here on a rejected command is answered with an
    // error.
    if (messageId.empty() || codec.empty()) {
        LogToClient(m_client, kLogError, L"Missing vital json params messageId='%s' codec='%s'", Utf8ToWide(messageId),
                    Utf8ToWide(codec));
        ReplyError(in, "invalid request");
        return;
    }
    LogToClient(m_client, kLogInfo, L"New message %s signed by %s", Utf8ToWide(messageId), item->GetName());
    LearnSenderRoute(in.reply, item, *in.packet);
    const auto message = m_services.messages->CreateMessageIn(item, m_dispatcher);
    if (!message) {
        return;
    }
    if (in.fromDispatchAccount) {
        // Runs before IsRedelivery, which may replace this time with the one from "sts".
        ApplyDispatchTiming(in.command, m_client->GetServerTimeOffset(), *message);
    }
    // A repeat is acknowledged as a success but not offered to the client; the message just
    // created gets no id and goes no further.
    if (IsRedelivery(in.command, item, messageId, *message)) {
        ReplySuccess(in);
        return;
    }
    message->SetConnection(in.reply);
    if (item->IsMultiUser()) {
        AddressChannelMessage(in.command, item, *message);
    }
    message->SetMessageId(messageId);
    ReadMessageDetails(in.command, *message);
    if (!ReadVoiceSetup(in.command, *message)) {
        ReplyError(in, "unable to decrypt");
        return;
    }
    std::string reason;
    // The message has to be complete here, because the client decides on it as it stands. On
    // refusal the reason it filled in goes back to the sender.
    const bool accepted = m_client->AcceptIncomingMessage(message->GetMessageIn(), reason);
    if (accepted && item->IsMultiUser()) {
        TalkOver(in.command, item, *message);
    }
    if (accepted) {
        ReplySuccess(in);
    } else {
        ReplyError(in, reason);
    }
}

// Returns true only for a message already seen. A command whose "sts" is neither a boolean nor a
// readable integer is not checked at all. A new message gets the time from "sts", and if history
// already has its uid, it is tied to that record.
bool CClientNode::IsRedelivery(const Json::Value& command, const std::shared_ptr<BUDDY_::CItem>& item,
                               const std::string& messageId, IncomingMessage& message) {
    const Json::Value& sent = MemberOf(command, "sts");
    // A boolean "sts" stands in for the seconds as 1 or 0; an integer overwrites this in the next
    // test.
    std::int64_t sentSeconds = sent.isBool() && sent.asBool() ? 1 : 0;
    if (!sent.isBool() && !(foundation::IsJsonInteger(sent) && BUDDY_::ReadTruncatedInt64(sent, sentSeconds))) {
        return false;
    }
    const std::string uid = session::TextMember(command, "uid");
    // The cache's window is the redelivery window.
    if (m_recentMessages->Seen(item->GetKey(), "mid=" + messageId + "uid=" + uid)) {
        return true;
    }
    SetServerTime(message, sentSeconds, m_client->GetServerTimeOffset());
    const auto record = m_services.history ? m_services.history->FindItemByUid(item->GetKey(), uid) : nullptr;
    if (record) {
        // The voice of a record already listed is being received again: it refills that record.
        message.SetNotLive();
        m_services.history->ClearStoredVoice(record);
        m_services.history->MarkReceiving(record);
        m_services.history->ClearInUse(record);
        // With a history item set, OnTunnelPacket does not begin a second record for this message.
        message.SetHistoryItem(record);
    }
    return false;
}

void CClientNode::AddressChannelMessage(const Json::Value& command, const std::shared_ptr<BUDDY_::CItem>& item,
                                        IncomingMessage& message) const {
    // A multi-user item that is not a channel has no sub-channels and is left without an addressee
    // too.
    const auto* channel = dynamic_cast<const BUDDY_::CChannel*>(item.get());
    if (!channel) {
        return;
    }
    const std::wstring addressee = TrimSpaces(Utf8ToWide(session::TextMember(command, "for")));
    const auto list = m_client->GetBuddyList();
    if (!addressee.empty() && list) {
        message.SetAddressee(list->FindBuddy(addressee));
    }
    const std::string subChannel = session::TextMember(command, "subchannel");
    // SubChannelKind returns a kind for any word, so the names are checked first; an unknown one
    // attaches nothing.
    if (subChannel == "mute" || subChannel == "admin" || subChannel == "trusted") {
        message.SetAttachedItem(channel->GetSubChannel(SubChannelKind(subChannel)));
    }
}

void CClientNode::ReadMessageDetails(const Json::Value& command, IncomingMessage& message) const {
    // Members are copied only if they are strings, so a missing one leaves the message's own
    // value. An empty full name is skipped as well.
    if (const Json::Value& eid = MemberOf(command, "eid"); eid.isString()) {
        message.SetEid(eid.asString());
    }
    if (const Json::Value& uid = MemberOf(command, "uid"); uid.isString()) {
        message.SetUid(uid.asString());
    }
    if (const Json::Value& emergency = MemberOf(command, "emergency_id"); emergency.isString()) {
        message.SetEmergencyId(emergency.asString());
    }
    if (const Json::Value& author = MemberOf(command, "author"); author.isString()) {
        message.SetAuthor(Utf8ToWide(author.asString()));
    }
    if (const std::wstring fullName = BUDDY_::UnescapedWideText(MemberOf(command, "author_full_name"));
        !fullName.empty()) {
        message.SetAuthorFullName(fullName);
    }
    const auto list = m_client->GetBuddyList();
    const auto manager = list ? list->GetCrosslinkManager() : nullptr;
    if (const auto crosslink = CrosslinkMsgDetailsFromMessage(command, manager.get())) {
        message.SetCrosslink(crosslink);
    }
}

bool CClientNode::ReadVoiceSetup(const Json::Value& command, IncomingMessage& message) const {
    const Json::Value& key = MemberOf(command, "key");
    // Without a string "key" the message goes on with no decipher. A key that cannot be set up
    // ends the work before codec, duration or header are stored, and OnMessage replies with an
    // error.
    if (key.isString() && !message.SetupDecipher(key.asString(), m_client->GetRsa())) {
        return false;
    }
    message.SetCodecName(session::TextMember(command, "codec"));
    if (const Json::Value& duration = MemberOf(command, "duration"); foundation::IsJsonInteger(duration)) {
        message.SetDuration(static_cast<int>(JsonReadInt(duration, 0)));
    }
    const std::string header = session::TextMember(command, "codec_header");
    std::vector<std::uint8_t> bytes;
    // A header that does not decode is left out without failing the message.
    if (!header.empty() && Base64DecodeToBuffer(header.data(), header.size(), bytes)) {
        message.SetCodecHeader(bytes);
    }
    return true;
}

// Settles what happens to the user's own speech when the channel it goes to starts talking.
// Nothing happens unless that channel is among the current recipients.
void CClientNode::TalkOver(const Json::Value& command, const std::shared_ptr<BUDDY_::CItem>& item,
                           const IncomingMessage& message) {
    std::vector<VoiceMessages::Item> recipients;
    m_services.messages->CollectRecipients(recipients);
    if (std::none_of(recipients.begin(), recipients.end(), [&](const auto& r) { return IsSame(r, item); })) {
        return;
    }
    const auto own = m_services.messages->FindMessageOut(item, std::string());
    const auto ownSubChannel = own ? own->GetAttachedItem() : nullptr;
    const auto inSubChannel = message.GetAttachedItem();
    const Json::Value& keepTalking = MemberOf(command, "keep_talking");
    // The user goes on talking if the command allows it, in gateway mode, or if the two messages
    // are in different sub-channels. Comparing the negated pointers catches the case where just
    // one of them has a sub-channel.
    if ((keepTalking.isBool() && keepTalking.asBool()) || m_client->IsGatewayMode() ||
        !ownSubChannel != !inSubChannel || (ownSubChannel && !IsSame(ownSubChannel, inSubChannel))) {
        return;
    }
    // What remains are the other recipients. With only this channel as recipient the list is now
    // empty and the talk button is released; with a second one, the message goes on and just this
    // channel is taken out.
    std::erase_if(recipients, [&](const auto& r) { return IsSame(r, item); });
    if (recipients.empty()) {
        m_client->PressTalkOnActivePage(false);
    } else if (own) {
        m_services.messages->RemoveContactFromMessage(own, item);
    }
}
