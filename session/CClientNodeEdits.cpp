/*
 * Applies pushed edits to the client's contact data. Contact and buddy-list edits are parsed into
 * a BuddyListCommand and handed to the controller's optimist, while subscription edits and
 * withdrawn authorizations act directly on the buddy list. An edit whose target is absent is
 * dropped without a reply.
 */
#include "client/CClient.h"
#include "contacts/BuddyListCommand.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CPendingActionManager.h"
#include "contacts/CPremiumChannelSubscription.h"
#include "contacts/vocabulary/NameTexts.h"
#include "foundation/ClientLog.h"
#include "foundation/JsonRead.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CPacketInfo.h"
#include "session/CClientNode.h"
#include "session/CommandLogText.h"

// The contact-list edits the network's dispatch account pushes, and its location requests. Only the location
// request is answered.

namespace {

// The client has no source of its own position, so it tells none rather than make one up.
constexpr const char* kNoLocation = "{\"error\":\"not implemented\"}";

// Two things can be missing: the pointer itself and the object it leads to. Either way the command
// is dropped.
void ApplyToOptimist(CClient* client, const BUDDY_::BuddyListCommand& command) {
    const auto* optimist = client->GetOptimist();
    if (optimist && *optimist) {
        (*optimist)->ApplyServerCommand(command);
    }
}

}  // namespace

// This and the next three handlers do exactly the same, so only the content of the command tells
// adding, removing, blocking and unblocking apart.
void CClientNode::OnAddContact(const Incoming& in) {
    ApplyToOptimist(m_client, BUDDY_::ContactEditCommand(in.command));
}

void CClientNode::OnRemoveContact(const Incoming& in) {
    ApplyToOptimist(m_client, BUDDY_::ContactEditCommand(in.command));
}

void CClientNode::OnBlockContact(const Incoming& in) {
    ApplyToOptimist(m_client, BUDDY_::ContactEditCommand(in.command));
}

void CClientNode::OnUnblockContact(const Incoming& in) {
    ApplyToOptimist(m_client, BUDDY_::ContactEditCommand(in.command));
}

void CClientNode::OnEditBuddyList(const Incoming& in) {
    ApplyToOptimist(m_client, BUDDY_::BuddyListEditCommand(in.command));
}

// Only the free subscriptions to premium channels are kept; edits of the other lists change nothing here.
void CClientNode::OnEditList(const Incoming& in) {
    const auto list = m_client->GetBuddyList();
    const Json::Value& command = in.command;
    // The type tests come first because asString fails on an array or object.
    if (!list || !command["command"].isString() || !command["name"].isString() ||
        command["command"].asString() != "edit_list" || command["name"].asString() != "free_subscriptions") {
        return;
    }
    const Json::Value& added = command["add"];
    const Json::Value& removed = command["rem"];
    // Anything but an array becomes the null value, which has no elements, so an absent "add"
    // skips the loop. Without this an object's members would be walked as entries.
    for (const Json::Value& entry : added.isArray() ? added : Json::Value::nullSingleton()) {
        if (!entry.isObject()) {
            continue;
        }
        auto subscription =
            std::make_shared<const CPremiumChannelSubscription>(CPremiumChannelSubscription::ReadJson(entry));
        if (!subscription->channel.empty()) {
            list->SetSubscriptionExpiration(subscription);
        }
    }
    // Removals run after additions, so a channel named in both lists is set first and then
    // removed.
    for (const Json::Value& entry : removed.isArray() ? removed : Json::Value::nullSingleton()) {
        // Looking up a member on an entry that is neither an object nor null fails in jsoncpp,
        // hence the test before the lookup.
        const Json::Value& channel = entry.isObject() ? entry["channel"] : Json::Value::nullSingleton();
        if (channel.isString() && !channel.asString().empty()) {
            list->RemoveSubscriptionExpiration(Utf8ToWide(channel.asString()));
        }
    }
    // Taken over last, even when both lists were empty; a missing or zero "clts" keeps the
    // timestamp the list has.
    if (const std::uint32_t clts = JsonReadUInt(command["clts"], 0); clts != 0) {
        list->SetListTimestamp(clts);
    }
}

void CClientNode::OnEditMutedList(const Incoming&) {}

// The contact stays in the list: only its status falls back to a default record. The reset
// precedes the notification, so that whoever handles it finds the new status. An unknown name
// changes nothing.
void CClientNode::OnRemoveContactAuth(const Incoming& in) {
    const auto list = m_client->GetBuddyList();
    const Json::Value& name = in.command["name"];
    if (!list || !name.isString()) {
        return;
    }
    if (const auto contact = list->FindBuddy(TrimSpaces(Utf8ToWide(name.asString())))) {
        contact->SetStatusInfo(CStatusRecord());
        m_client->OnContactUpdated(contact);
    }
}

// The command's content only reaches the log; the answer is the same constant whatever was asked.
void CClientNode::OnLocationUpdate(const Incoming& in) {
    LogToClient(m_client, kLogInfo, L"CClientNode::OnLocationUpdate: name: %s, command: %s",
                Utf8ToWide(in.packet->senderName), session::CommandLogText(in.command, in.packet->length));
    Reply(in, kNoLocation);
}
