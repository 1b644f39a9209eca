/*
 * Matches the names in a received command to contacts, channels and conversations, points the
 * reply connection at the sender, and hands invitations and conversation changes to the client.
 * ResolveSender and LearnSenderRoute give their results through their arguments and leave the node
 * itself unchanged. The conversation handlers first bring the stored conversation up to date from
 * the command, then look up who acted, and tell the client last, so that it sees the new state.
 */
#include "client/CClient.h"
#include "contacts/CAdHoc.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/JsonValues.h"
#include "contacts/vocabulary/NameTexts.h"
#include "foundation/JsonRead.h"
#include "foundation/vocabulary/JsonEscape.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CConnection.h"
#include "net/CPacketInfo.h"
#include "net/ParseLocation.h"
#include "session/CClientNode.h"

// Who a received message belongs to, where its answers go, and the pushed channel and conversation commands.

namespace {

// A UDP route of these ranks is also worth trying through the supernode's pipe.
constexpr int kLowestPipeRank = 11;
// Both ends count: ranks 11 and 40 qualify, 10 and 41 do not.
constexpr int kHighestPipeRank = 40;

std::wstring TrimmedText(const Json::Value& value) {
    return TrimSpaces(BUDDY_::WideText(value));
}

}  // namespace

// The name is written as soon as the sender is not empty, even if null is returned later, and the
// author only for channel messages. A caller must therefore go by the returned item and not by the
// texts.
std::shared_ptr<BUDDY_::CItem> CClientNode::ResolveSender(const std::string& sender, const Json::Value& command,
                                                          std::wstring& name, std::wstring& author,
                                                          bool fromDispatchAccount) const {
    if (sender.empty()) {
        return nullptr;
    }
    name = TrimSpaces(Utf8ToWide(sender));
    const auto list = m_client ? m_client->GetBuddyList() : nullptr;
    if (!list) {
        return nullptr;
    }
    const Json::Value& channel = BUDDY_::MemberOf(command, "channel");
    const Json::Value& authorValue = BUDDY_::MemberOf(command, "author");
    if (fromDispatchAccount) {
        const auto account = m_client->GetDispatchAccount();
        // The flag alone is not enough: the sender's name must also be one of the dispatch
        // account's.
        if (!account || !account->HasName(name)) {
            return nullptr;
        }
        // Comes before the channel, so a command with both is matched to the contact. The name
        // then becomes that contact's, no longer the dispatch account's.
        if (const Json::Value& onBehalf = BUDDY_::MemberOf(command, "on_behalf"); onBehalf.isString()) {
            name = TrimmedText(onBehalf);
            return list->FindBuddy(name);
        }
        // Here "channel" must be text, because the envelope names the dispatch account and the
        // channel's name can come from nowhere else. A plain true is enough only in the branch
        // further down.
        if (!channel.isString()) {
            return nullptr;
        }
        name = TrimmedText(channel);
        author = TrimmedText(authorValue);
        return list->FindMultiUserItem(name);
    }
    // On a channel message the envelope's sender is the channel and "author" the speaker.
    if ((channel.isBool() || channel.isString()) && authorValue.isString()) {
        author = TrimmedText(authorValue);
        return list->FindMultiUserItem(name);
    }
    // Also taken by a command that has a "channel" but no text author; its sender is then looked
    // up as a contact.
    return list->FindBuddy(name);
}

// Prefers the route the packet came by, since that has just worked, and falls back to the location
// stored for the item. If neither is usable, the connection is left as it was.
void CClientNode::LearnSenderRoute(const std::shared_ptr<CConnection>& reply,
                                   const std::shared_ptr<BUDDY_::CItem>& item, const CPacketInfo& packet) const {
    CNetworkLocation location;
    // Numeric only: this runs on the receiving thread, which must not wait for a name server.
    const bool parsed = net::ParseNumericLocation(location, packet.route) && location.IsUsable();
    // The cast gives null for a null item or one without locations, and the fallback is then
    // skipped.
    const auto* locations = dynamic_cast<const BUDDY_::CLocations*>(item.get());
    if (!parsed && locations && locations->HasLocation()) {
        locations->GetReliableAddress(location, m_client && m_client->IsTcpOnly());
    }
    if (!location.IsUsable() || !reply) {
        return;
    }
    // The location itself comes first, its TCP twin second. A UDP location of rank 30 gives two
    // targets, one of rank 80 or one that is already TCP gives a single target.
    std::vector<CNetworkLocation> targets{location};
    if (!location.tcp && location.rank >= kLowestPipeRank && location.rank <= kHighestPipeRank) {
        targets.push_back(location);
        targets.back().tcp = true;
    }
    reply->Reconnect(targets.data(), targets.size());
}

void CClientNode::OnBlockUpdate(const Incoming&) {}

void CClientNode::OnChannelInvite(const Incoming& in) {
    const auto list = m_client ? m_client->GetBuddyList() : nullptr;
    const std::wstring inviterName = TrimSpaces(Utf8ToWide(in.packet->senderName));
    if (!list || inviterName.empty()) {
        return;
    }
    const auto inviter = list->FindBuddy(inviterName);
    // Being found is not enough, the contact must also be in the list. An invitation from anyone
    // else ends here without an answer.
    if (!inviter || !inviter->IsInList()) {
        return;
    }
    // Stays empty if the command has no text name; the invitation is passed on all the same.
    std::wstring channelName;
    if (const Json::Value& name = BUDDY_::MemberOf(in.command, "name"); name.isString()) {
        std::string text = name.asString();
        channelName = Utf8ToWide(UnescapeJsonString(text));
    }
    const Json::Value& hash = BUDDY_::MemberOf(in.command, "ph");
    // Sent before the client is told, so the answer does not wait for what the client does with
    // the invitation.
    ReplySuccess(in);
    m_client->OnChannelInvite(inviter, channelName, hash.isString() ? hash.asString() : std::string());
}

void CClientNode::OnConversationInvite(const Incoming& in) {
    const Json::Value& id = BUDDY_::MemberOf(in.command, "id");
    const auto list = m_client ? m_client->GetBuddyList() : nullptr;
    // The order of the conditions matters: the list takes in the command before FindByKey runs, so
    // a conversation that the command itself brings can be found.
    if (list && foundation::IsNonEmptyJsonText(id) && list->GetAdHocList().UpdateFromJson(in.command)) {
        if (const auto conversation = list->GetAdHocList().FindByKey(id.asString())) {
            const Json::Value& onBehalf = BUDDY_::MemberOf(in.command, "on_behalf");
            const std::wstring inviter =
                foundation::IsNonEmptyJsonText(onBehalf) ? BUDDY_::WideText(onBehalf) : conversation->GetInvitedBy();
            // The last argument tells an invitation, true, from the update of a known
            // conversation, which passes false.
            m_client->OnConversationInvite(conversation, inviter, true);
        }
    }
    // Success is also the answer to a command without an id or one the list did not accept.
    ReplySuccess(in);
}

// Changes only a conversation that is already known: unlike an invitation, an update with an
// unknown id adds nothing, though it is answered with success too.
void CClientNode::OnConversationUpdate(const Incoming& in) {
    const Json::Value& id = BUDDY_::MemberOf(in.command, "id");
    const auto list = m_client ? m_client->GetBuddyList() : nullptr;
    if (list && foundation::IsNonEmptyJsonText(id)) {
        if (const auto conversation = list->GetAdHocList().FindByKey(id.asString())) {
            conversation->ReadJson(in.command);
            const Json::Value& onBehalf = BUDDY_::MemberOf(in.command, "on_behalf");
            const Json::Value& renamedBy = BUDDY_::MemberOf(in.command, "renamed_by");
            // The fallback when the command names nobody. "on_behalf" wins over "renamed_by": with
            // both present, the client is given the first.
            std::wstring actor = conversation->GetInvitedBy();
            if (foundation::IsNonEmptyJsonText(onBehalf)) {
                actor = BUDDY_::WideText(onBehalf);
            } else if (foundation::IsNonEmptyJsonText(renamedBy)) {
                actor = BUDDY_::WideText(renamedBy);
            }
            m_client->OnConversationInvite(conversation, actor, false);
        }
    }
    ReplySuccess(in);
}
