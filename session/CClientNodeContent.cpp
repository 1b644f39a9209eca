/*
 * Turns pushed content commands into calls on the controller or the emergency callbacks. The path
 * is the same throughout: ResolveSender finds the contact or channel, the members are read from
 * the JSON, the result is handed on, and a reply closes the exchange, so it has to come last.
 * Texts and locations first pass the node's recent-message cache; a repeat is answered with
 * success but not handed on again. Alerts and emergencies have no such check here.
 */
#include <string>

#include "client/CClient.h"
#include "contacts/CBuddyList.h"
#include "contacts/CrosslinkMsgDetailsReaders.h"
#include "contacts/JsonValues.h"
#include "foundation/Clocks.h"
#include "foundation/JsonRead.h"
#include "foundation/vocabulary/CaseFold.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CPacketInfo.h"
#include "session/CClientNode.h"
#include "session/CommandMembers.h"
#include "session/ContentHistory.h"

// Received texts, alerts, locations and emergencies: each is read from its command and handed to the controller,
// the history or the emergency manager, and answered.

namespace {

using BUDDY_::MemberOf;

// An alert older than this is answered and not shown.
constexpr std::int64_t kAlertLifetimeSeconds = 2592000;

// The "timestamp" of a direct alert counts only as an integer.
std::int64_t IntegerMember(const Json::Value& command, const char* name) {
    // jsoncpp's isInt64 also accepts a whole real such as 5.0, hence the separate integer test. An
    // integer beyond the int64 range gives 0 instead of making asInt64 fail.
    const Json::Value& value = MemberOf(command, name);
    return foundation::IsJsonInteger(value) && value.isInt64() ? value.asInt64() : 0;
}

}  // namespace

bool CClientNode::IsRepeatFromSender(const Incoming& in, const std::string& text) {
    // The key is the packet's sender name, folded so that "Bob" and "BOB" share one entry. It is
    // not the resolved item, which may differ when the dispatch account speaks for someone.
    const std::string sender = WideToUtf8(foundation::FoldCase(Utf8ToWide(in.packet->senderName)));
    return m_recentMessages->Seen(sender, text);
}

std::shared_ptr<CCrosslinkMsgDetails> CClientNode::CrosslinkOf(const Json::Value& command) const {
    const auto list = m_client->GetBuddyList();
    const auto manager = list ? list->GetCrosslinkManager() : nullptr;
    return CrosslinkMsgDetailsFromMessage(command, manager.get());
}

// The unnamed flag is the channel form: both forms take the same path, and ResolveSender fills
// `author` for a channel message.
void CClientNode::OnTextMessage(const Incoming& in, bool) {
    std::wstring name;
    std::wstring author;
    const auto item = ResolveSender(in.packet->senderName, in.command, name, author, in.fromDispatchAccount);
    if (!item) {
        ReplyError(in, "invalid request");
        return;
    }
    // Comes before the repeat check, so that the answer to a repeat also goes out on a connection
    // pointed at the sender.
    LearnSenderRoute(in.reply, item, *in.packet);
    const int offset = m_client->GetServerTimeOffset();
    const std::uint32_t id = JsonReadUInt(MemberOf(in.command, "id"), 0);
    const std::int64_t sent = session::LocalServerSeconds(JsonReadUInt(MemberOf(in.command, "sts"), 0), offset);
    const std::int64_t timestamp =
        session::LocalServerSeconds(JsonReadUInt(MemberOf(in.command, "timestamp"), 0), offset);
    const std::string uid = session::TextMember(in.command, "uid");
    // Id 7 with uid "ab" gives "txtid=7uid=ab". It is looked up under the item's key, so equal ids
    // from different contacts or channels do not collide.
    std::string text = "txtid=";
    text += std::to_string(id);
    text += "uid=";
    text += uid;
    if (m_recentMessages->Seen(item->GetKey(), text)) {
        ReplySuccess(in);
        return;
    }
    m_client->OnTextMessageReceived(item, author, BUDDY_::UnescapedWideText(MemberOf(in.command, "author_full_name")),
                                    BUDDY_::UnescapedWideText(MemberOf(in.command, "message")), id,
                                    session::TextMember(in.command, "eid"), uid, sent, timestamp,
                                    CrosslinkOf(in.command));
    ReplySuccess(in);
}

// Alerts are answered success whoever sent them and however old they are; only a known sender's recent alert is
// shown.
void CClientNode::OnAlert(const Incoming& in, bool channelForm) {
    std::wstring name;
    std::wstring author;
    const auto item = ResolveSender(in.packet->senderName, in.command, name, author, in.fromDispatchAccount);
    if (item) {
        const int offset = m_client->GetServerTimeOffset();
        const std::int64_t sent =
            channelForm ? JsonReadUInt(MemberOf(in.command, "ts"), 0) : JsonReadInt(MemberOf(in.command, "sts"), 0);
        const std::int64_t time = session::LocalServerSeconds(sent, offset);
        // A time of 0 never counts as old. The limit itself is still shown: with a time of 1000000
        // the alert passes at 3592000 and is dropped one second later.
        const bool old = time != 0 && GetUnixTime() - time > kAlertLifetimeSeconds;
        // The channel form carries no separate timestamp, so its "timestamp" member is ignored and
        // 0 goes in.
        const std::int64_t timestamp =
            session::LocalServerSeconds(channelForm ? 0 : IntegerMember(in.command, "timestamp"), offset);
        if (!old) {
            m_client->OnCallAlertReceived(
                item, channelForm ? author : std::wstring(), BUDDY_::UnescapedWideText(MemberOf(in.command, "message")),
                BUDDY_::UnescapedWideText(MemberOf(in.command, "author_full_name")),
                JsonReadUInt(MemberOf(in.command, "id"), 0), session::TextMember(in.command, "eid"),
                session::TextMember(in.command, "uid"), session::TextMember(in.command, "emergency_id"), time,
                timestamp, session::AlertLevel(MemberOf(in.command, "level")), CrosslinkOf(in.command));
        }
    }
    // For a command from the dispatch account the route is that account's, since it sent the
    // packet, and not that of the item it speaks for.
    LearnSenderRoute(in.reply, in.fromDispatchAccount ? m_client->GetDispatchAccount() : item, *in.packet);
    ReplySuccess(in);
}

// Without the history there is no location item to make, and the command stays unanswered.
void CClientNode::OnLocation(const Incoming& in) {
    if (!m_services.contentHistory) {
        return;
    }
    std::wstring name;
    std::wstring author;
    const auto item = ResolveSender(in.packet->senderName, in.command, name, author, in.fromDispatchAccount);
    // An unknown sender and a push that yields no location both end as null here and get the same
    // error.
    const auto location =
        item ? m_services.contentHistory->LocationFromPush(in.command, item, in.fromDispatchAccount) : nullptr;
    if (!location) {
        ReplyError(in, "invalid request");
        return;
    }
    // The location is built before the repeat check because the key needs its server id: "abc"
    // with id 7 gives "GLabc#7".
    const std::string text = "GL" + m_services.contentHistory->GetUniqueServerId(location) + "#" +
                             std::to_string(JsonReadUInt(MemberOf(in.command, "id"), 0));
    if (!IsRepeatFromSender(in, text)) {
        m_client->OnLocationReceived(item, location);
    }
    ReplySuccess(in);
}

// A well-formed emergency goes to the emergency manager and is answered.
void CClientNode::OnEmergency(const Incoming& in, bool start) {
    std::wstring name;
    std::wstring author;
    const auto item = ResolveSender(in.packet->senderName, in.command, name, author, in.fromDispatchAccount);
    if (!item) {
        ReplyError(in, "not found");
        return;
    }
    const std::string emergencyId = session::TextMember(in.command, "emergency_id");
    // The speaker is read from the command itself, not from the `author` that ResolveSender
    // filled, and is required for contacts and channels alike.
    const std::wstring speaker = Utf8ToWide(session::TextMember(in.command, "author"));
    if (emergencyId.empty() || speaker.empty()) {
        ReplyError(in, "invalid");
        return;
    }
    const auto& event = start ? m_services.emergencyStarted : m_services.emergencyEnded;
    // Calling an empty std::function would throw. Without an emergency manager the event is
    // dropped, yet the sender still gets success.
    if (event) {
        event(item, speaker, emergencyId);
    }
    ReplySuccess(in);
}
