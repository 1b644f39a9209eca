#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Messages.h"
#include "ui/contacts/frame/ContactTexts.h"

namespace BUDDY_ {
class CBuddyListSnapshot;
class CChannel;
class CGroup;
class CItem;
}  // namespace BUDDY_

namespace contactsui {

// The commands of the contact menu.
enum ContactCommand : plat::UINT {
    kCommandFavourite = 397,
    kCommandUpdateConversation = 32761,
    kCommandLeaveConversation = 32762,
    kCommandRemoveRecent = 32765,
    kCommandMarkAnswered = 32766,
    kCommandTalkToUser = 32767,
    kCommandConnect = 32805,
    kCommandShowUsers = 32806,
    kCommandSetSolo = 32811,
    kCommandRemoveSolo = 32812,
    kCommandPlayNewMessages = 32813,
    kCommandShowHistory = 32814,
    kCommandCallAlert = 32815,
    kCommandMuteInChannel = 32834,
    kCommandMute = 32835,
    kCommandShareImage = 32850,
    kCommandSendText = 32763,
    kCommandPlaybackGain = 32870,
    kCommandOpenMap = 32871,
    kCommandResetNewMessages = 32872,
    kCommandExitEmergency = 32873,
};

// One entry of a menu; a separator has the id 0.
struct MenuEntry {
    plat::UINT id = 0;
    std::wstring text;

    bool operator==(const MenuEntry&) const = default;
};
using MenuEntries = std::vector<MenuEntry>;

// What besides the item decides its entries.
struct ContactMenuContext {
    using Item = std::shared_ptr<BUDDY_::CItem>;

    std::array<std::wstring, kContactTextCount> texts;
    // A text of the language section "channel", else the English given.
    std::function<std::wstring(const char* key, const wchar_t* english)> channelText;
    bool historyEnabled = false;
    bool imagesRestricted = false;
    bool textsAllowed = false;
    bool geotracking = false;
    // The user is an administrator or a map viewer of the network.
    bool mapViewer = false;
    // The channel whose users the current tab lists.
    Item shownChannel;
    std::shared_ptr<BUDDY_::CGroup> favourites;
    // Where a user name is looked up.
    std::shared_ptr<BUDDY_::CBuddyListSnapshot> contacts;
};

// The entries for an item of a list; a user name with a channel or a group offers talking to that user.
MenuEntries ContactMenuEntries(const ContactMenuContext::Item& item, const std::wstring& userName,
                               const ContactMenuContext& context);
// The entries for a user listed inside a channel's user list.
MenuEntries ChannelMemberMenuEntries(const ContactMenuContext::Item& user, const ContactMenuContext::Item& channel,
                                     const ContactMenuContext& context);
// Whether a channel may be connected or disconnected by the user: by its settings when it has any (not when they
// forbid disconnecting), else when it is no group.
bool IsConnectable(const BUDDY_::CChannel& channel);
// A name as a menu shows it: every "&" doubled, so that it stands as written and makes no mnemonic.
std::wstring MenuName(const std::wstring& name);

}  // namespace contactsui
