/*
 * Supplies the request and the reply handling for a subscribers fetch; sending, waiting and moving
 * to the next location are the base's work. Each packet is parsed, checked for its sender and
 * added to the collected list, and the channel is changed only when that list is whole.
 */
#include "commands/CNetworkChannelGetSubscribersEx.h"

#include <algorithm>
#include <limits>

#include "client/CClient.h"
#include "contacts/CChannel.h"
#include "foundation/ClientLog.h"
#include "foundation/vocabulary/JsonObjectWriter.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CPacketInfo.h"
#include "net/CProtocolParser.h"
#include "net/ParseBuffer.h"
#include "net/ReplyReading.h"
#include "session/DirectCandidate.h"
#include "session/SenderCheck.h"

namespace {

// The number of users online as the channel keeps it.
int UsersOnline(std::int64_t counted) {
    // Clamped before the cast, which could otherwise give a wrong number: a count of 3000000000 is
    // stored as 2147483647.
    return static_cast<int>(std::min<std::int64_t>(counted, std::numeric_limits<int>::max()));
}

}  // namespace

CNetworkChannelGetSubscribersEx::CNetworkChannelGetSubscribersEx(CClient* client, std::shared_ptr<CDispatcher> link,
                                                                 std::shared_ptr<BUDDY_::CChannel> channel,
                                                                 std::unique_ptr<IConsequence> callback)
    : CNetworkChannelSubscribe(client, std::move(link), std::move(channel),
                               foundation::JsonObjectWriter().AddText("command", "get_subscribers_ex").Text(),
                               L"ex subscribers list request", std::move(callback)),
      m_subscribers(Utf8ToWide(client->GetUsername())) {}

int CNetworkChannelGetSubscribersEx::HandleReply(const std::shared_ptr<BUDDY_::CChannel>& channel,
                                                 const SharedBytes& packet, std::size_t size) {
    CProtocolParser parser;
    // Capacity is secured before the bytes are fed, and the user name is read only from a
    // completely parsed packet. One packet must hold the whole message, since the parser does not
    // outlive the call.
    if (!channel || !EnsureCapacity(parser, size) || !parser.Feed(packet->data(), size) || !parser.IsDone() ||
        parser.GetUserName().empty()) {
        return DirectCandidate::kFailed;
    }
    // Must precede the reading of the body, so that nothing from an unverified sender reaches the
    // collected list.
    if (!SenderCheck(m_client).CheckReply(channel, session::PacketOf(parser, false))) {
        LogToClient(m_client, kLogError, L"NCS: reply from %s for channel %s not verified",
                    Utf8ToWide(parser.GetUserName()), channel->GetName());
        return DirectCandidate::kFailed;
    }
    Json::Value reply;
    if (ParseBuffer(m_client, parser, reply) != 0) {
        return DirectCandidate::kFailed;
    }
    // False means that entries are still due; the base then keeps this location and waits for its
    // next packet.
    if (!m_subscribers.Read(reply)) {
        return kMoreToCome;
    }
    // A count of zero leaves the channel's earlier number standing, while the users are replaced
    // in any case.
    if (m_subscribers.GetCountedUsers() > 0) {
        channel->SetUsersOnline(UsersOnline(m_subscribers.GetCountedUsers()));
    }
    channel->SetUsers(std::make_shared<const BUDDY_::CChannel::Users>(m_subscribers.GetUsers()));
    return DirectCandidate::kAnswered;
}
