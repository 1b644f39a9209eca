/*
 * Decides which entries a context menu has, in which order and with which label, without touching
 * any window. ContactMenuEntries serves an item of a list and ChannelMemberMenuEntries a user
 * inside a channel; both append to one vector, whose order is the order in the menu. The helpers
 * read the item's state through BuddyOf, and everything else comes from the ContactMenuContext
 * that the caller filled. An empty item gives an empty list.
 */
#include "ui/contacts/frame/ContactMenuEntries.h"

#include "contacts/AdHocConversationId.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyListSnapshot.h"
#include "contacts/CChannel.h"
#include "contacts/CGroup.h"
#include "contacts/SameItem.h"
#include "foundation/TextEdit.h"

namespace contactsui {
namespace {

using Item = ContactMenuContext::Item;

// Status codes the menus test: none (0), the channel that cannot be connected now (6), away without a device (7).
constexpr int kStatusNone = 0;
constexpr int kStatusUnavailable = 6;
constexpr int kStatusGone = 7;

constexpr int kCanReceiveCallAlert = 2;
constexpr int kCanReceiveImage = 4;
constexpr int kCanReceiveText = 16;

// Gives null for an empty item and for one that is no CBuddy. The helpers below rely on this and
// then answer 0 or false, so they need no null check by their callers.
const BUDDY_::CBuddy* BuddyOf(const Item& item) {
    return dynamic_cast<const BUDDY_::CBuddy*>(item.get());
}

int StatusOf(const Item& item) {
    const auto* buddy = BuddyOf(item);
    return buddy ? buddy->GetStatusCode() : kStatusNone;
}

bool CanReceive(const Item& item, int kind) {
    const auto* buddy = BuddyOf(item);
    return buddy && buddy->CanReceive(kind);
}

bool IsMember(const Item& item) {
    const auto* buddy = BuddyOf(item);
    return buddy && buddy->IsInList();
}

bool IsSolo(const Item& item) {
    const auto* buddy = BuddyOf(item);
    return buddy && buddy->HasSoloMark();
}

bool IsEmergency(const Item& item) {
    const auto* buddy = BuddyOf(item);
    return buddy && buddy->HasEmergencyMark();
}

// Every status but 0 and 7 counts as present, 6 included. AddConnect and AddTalkToUser therefore
// rule out 6 themselves.
bool IsPresent(int status) {
    return status != kStatusNone && status != kStatusGone;
}

// The item must not be null. Only the name goes through MenuName, so an ampersand in the text
// itself can still make a mnemonic.
std::wstring WithContact(const std::wstring& text, const Item& item) {
    return ReplaceAll(text, L"%contact%", MenuName(item->GetDisplayName()));
}

// The connect entry, unless the channel cannot be connected now or is a premium channel the user has not joined.
void AddConnect(const Item& item, const ContactMenuContext& context, MenuEntries& entries) {
    // An item that is no CChannel gives null here and gets no connect entry.
    const auto* channel = dynamic_cast<const BUDDY_::CChannel*>(item.get());
    const int status = StatusOf(item);
    if (!channel || !IsConnectable(*channel) || status == kStatusUnavailable ||
        (!IsMember(item) && channel->IsPremium())) {
        return;
    }
    // One command serves both directions, and only the label tells them apart. Status 6 has
    // already returned, so 0 and 7 read "Connect" and any other status reads "Disconnect".
    entries.push_back({kCommandConnect, IsPresent(status) ? context.channelText("disconnect", L"Disconnect")
                                                          : context.channelText("connect", L"Connect")});
}

// Adds the entries special to channels and groups, which stand at the top of the menu.
void AddChannelPart(const Item& item, const ContactMenuContext& context, MenuEntries& entries) {
    const std::size_t before = entries.size();
    AddConnect(item, context, entries);
    const bool shown = context.shownChannel && BUDDY_::IsSameItem(*context.shownChannel, *item);
    // A group is offered at any status, a channel only when its status is not 0. Neither is
    // offered when the current tab already lists its users.
    if ((item->IsGroup() || StatusOf(item) != kStatusNone) && !shown) {
        entries.push_back({kCommandShowUsers, item->IsGroup() && item->IsMultiUser()
                                                  ? context.channelText("show_ch_users", L"Show channel users")
                                                  : context.channelText("show_users", L"Show online users")});
    }
    // Taken before the conversation entries are added, so the separator below depends on the
    // connect and show-users entries alone.
    const bool added = entries.size() > before;
    if (IsAdHocConversationId(item->GetName())) {
        entries.push_back({kCommandUpdateConversation, L"Update conversation..."});
        entries.push_back({kCommandLeaveConversation, L"Leave conversation"});
    }
    if (added) {
        entries.push_back({});
    }
}

// Offers talking to the named user when the item is a channel or group. The name has to lead to a
// contact that is in the list and present with a status other than 6; otherwise nothing is added.
void AddTalkToUser(const Item& item, const std::wstring& userName, const ContactMenuContext& context,
                   MenuEntries& entries) {
    if (userName.empty() || !(item->IsMultiUser() || item->IsGroup()) || !context.contacts) {
        return;
    }
    const Item user = context.contacts->FindBuddy(userName);
    // The lookup may have found nobody; StatusOf then gives 0, and the test below fails on the
    // empty user.
    const int status = StatusOf(user);
    if (user && IsMember(user) && IsPresent(status) && status != kStatusUnavailable) {
        entries.push_back({kCommandTalkToUser, WithContact(context.texts[kTalkToUser], user)});
    }
}

void AddMessages(const Item& item, const ContactMenuContext& context, MenuEntries& entries) {
    if (item->GetNewMessageCount() > 0) {
        entries.push_back({kCommandPlayNewMessages, context.texts[kPlayNewMessages]});
        entries.push_back({kCommandResetNewMessages, context.texts[kResetNewMessages]});
    }
}

void AddFavourite(const Item& item, const ContactMenuContext& context, MenuEntries& entries) {
    if ((item->IsContactItem() || item->IsMultiUser()) && IsMember(item)) {
        // Without a favourites group the item counts as no favourite and the label offers to add
        // it. The command is the same for adding and removing.
        const bool favourite = context.favourites && context.favourites->HasMember(item);
        entries.push_back({kCommandFavourite, context.texts[favourite ? kRemoveFavourite : kAddFavourite]});
    }
}

}  // namespace

bool IsConnectable(const BUDDY_::CChannel& channel) {
    if (channel.HasSettings()) {
        // Settings decide alone when there are any; the kind of channel is then not looked at.
        return !channel.IsNoDisconnect();
    }
    return channel.IsMultiUser() && !channel.IsGroup();
}

// "R&D" becomes "R&&D", which a menu draws as "R&D"; a single ampersand would vanish and underline
// the D.
std::wstring MenuName(const std::wstring& name) {
    return ReplaceAll(name, L"&", L"&&");
}

MenuEntries ContactMenuEntries(const Item& item, const std::wstring& userName, const ContactMenuContext& context) {
    MenuEntries entries;
    if (!item) {
        return entries;
    }
    const auto& texts = context.texts;
    if (item->IsMultiUser() || item->IsGroup()) {
        AddChannelPart(item, context, entries);
    }
    // Adds nothing for a plain contact, so this call needs no test of its own.
    AddTalkToUser(item, userName, context, entries);
    if (CanReceive(item, kCanReceiveCallAlert)) {
        entries.push_back({kCommandCallAlert, texts[kCallAlert]});
    }
    // Exactly one of three entries is added. The emergency mark is looked at only when the solo
    // mark is set, and leaving the emergency then takes the place of turning solo off. An item
    // that is no CBuddy counts as not solo.
    if (!IsSolo(item)) {
        entries.push_back({kCommandSetSolo, texts[kSetSolo]});
    } else if (IsEmergency(item)) {
        entries.push_back({kCommandExitEmergency, texts[kExitEmergency]});
    } else {
        entries.push_back({kCommandRemoveSolo, texts[kRemoveSolo]});
    }
    if (context.historyEnabled && (item->IsContactItem() || item->IsMultiUser())) {
        entries.push_back({kCommandShowHistory, texts[kShowHistory]});
    }
    AddMessages(item, context, entries);
    if (CanReceive(item, kCanReceiveImage) && !context.imagesRestricted) {
        entries.push_back({kCommandShareImage, texts[kShareImage]});
    }
    if (CanReceive(item, kCanReceiveText) && context.textsAllowed) {
        entries.push_back({kCommandSendText, texts[kSendText]});
    }
    const auto* buddy = BuddyOf(item);
    // Always present; an item that is no CBuddy is offered "Mute".
    entries.push_back({kCommandMute, texts[buddy && buddy->IsMuted() ? kUnmute : kMute]});
    AddFavourite(item, context, entries);
    // Volume and map are for single contacts only. The map needs both geotracking in the settings
    // and the list's flag.
    if (item->IsContactItem() && !item->IsMultiUser() && !item->IsGroup()) {
        entries.push_back({kCommandPlaybackGain, texts[kAdjustVolume]});
        if (context.geotracking && context.mapViewer) {
            entries.push_back({kCommandOpenMap, texts[kOpenMap]});
        }
    }
    return entries;
}

// Differs from the item menu in that the user may be a stranger: talking, alerts, images and texts
// need a user who is in the list. Solo, history and muting in the channel do not.
MenuEntries ChannelMemberMenuEntries(const Item& user, const Item& channel, const ContactMenuContext& context) {
    MenuEntries entries;
    if (!user || !channel) {
        return entries;
    }
    const auto& texts = context.texts;
    const bool member = IsMember(user);
    // The call alert depends on presence here, not on CanReceive as in ContactMenuEntries.
    if (member && user->IsContactItem() && !user->IsMultiUser() && !user->IsGroup() && IsPresent(StatusOf(user))) {
        entries.push_back({kCommandTalkToUser, WithContact(texts[kTalkToUser], user)});
        entries.push_back({kCommandCallAlert, texts[kCallAlert]});
    }
    // The emergency mark is not consulted in this menu, so a user with the solo mark gets the
    // entry to turn it off.
    entries.push_back(IsSolo(user) ? MenuEntry{kCommandRemoveSolo, texts[kRemoveSolo]}
                                   : MenuEntry{kCommandSetSolo, texts[kSetSolo]});
    if (context.historyEnabled && (user->IsContactItem() || user->IsMultiUser())) {
        entries.push_back({kCommandShowHistory, texts[kShowHistory]});
    }
    AddMessages(user, context, entries);
    if (member && CanReceive(user, kCanReceiveImage) && !context.imagesRestricted) {
        entries.push_back({kCommandShareImage, texts[kShareImage]});
    }
    if (member && CanReceive(user, kCanReceiveText) && context.textsAllowed) {
        entries.push_back({kCommandSendText, texts[kSendText]});
    }
    const auto* room = dynamic_cast<const BUDDY_::CChannel*>(channel.get());
    // A channel item that is no CChannel gives a null room, and the user then counts as not muted.
    const bool muted = room && room->IsUserMutedLocally(user->GetName());
    // Filled in two steps: for the contact Ann in the channel R&D, "Mute %contact% in %channel%"
    // becomes "Mute Ann in %channel%" and then "Mute Ann in R&&D". The contact appears by display
    // name, the channel by GetName.
    const std::wstring text = WithContact(texts[muted ? kUnmuteInChannel : kMuteInChannel], user);
    entries.push_back({kCommandMuteInChannel, ReplaceAll(text, L"%channel%", MenuName(channel->GetName()))});
    return entries;
}

}  // namespace contactsui
