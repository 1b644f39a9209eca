/*
 * Carries out the commands chosen from a contact's menu. OnContactCommand first takes the two that
 * need no item, then those that deal with tabs, conversations, connections and solo, and passes
 * the rest to OnItemCommand. Handlers that need a particular kind of item cast to it and do
 * nothing when the item is of another kind. The buddy list and the solo manager are fetched anew
 * for a command and tested for null before use.
 */
#include "client/CClient.h"
#include "commands/CNetworkAdHocLeave.h"
#include "commands/Services.h"
#include "contacts/CAdHoc.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "contacts/CHiddenGroup.h"
#include "contacts/CSoloManager.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/HistoryServices.h"
#include "net/CServers.h"
#include "net/UrlEncode.h"
#include "platform/ui/Activation.h"
#include "platform/webview/FileDialog.h"
#include "ui/contacts/frame/CContactsTabbedDlg.h"
#include "ui/contacts/frame/ContactMenuEntries.h"
#include "ui/contacts/tabs/CContactsTabDlg.h"

// The commands of the context menu that the tabs do not handle themselves.

using namespace plat;
using namespace contactsui;

namespace {

// Counted in characters, well above the classic MAX_PATH of 260.
constexpr std::size_t kPathLength = 4096;

// Null for a null item, for one that is not multi-user, and for a multi-user item of another
// class.
std::shared_ptr<BUDDY_::CAdHoc> AdHocOf(const ITabsCB::Item& item) {
    return item && item->IsMultiUser() ? std::dynamic_pointer_cast<BUDDY_::CAdHoc>(item) : nullptr;
}

}  // namespace

void CContactsTabbedDlg::OnContactCommand(unsigned char, int command, const Item& item) {
    // Null is possible at two levels, the pointer to the holder and the manager in it, and both
    // end up as a null `solo`.
    const auto solo = m_client.GetSoloManagerRef() ? *m_client.GetSoloManagerRef() : nullptr;
    if (command == kCommandRemoveSolo) {
        if (solo) {
            solo->Stop();
        }
        return;
    }
    if (command == kCommandExitEmergency) {
        m_client.ShowEmergencyList();
        return;
    }
    // The two commands above work without an item; everything below dereferences it.
    if (!item) {
        return;
    }
    switch (command) {
        case kCommandFavourite:
            ToggleFavourite(item);
            break;
        case kCommandUpdateConversation:
            // An item that is no ad-hoc conversation must stop here: the wizard takes a null
            // conversation as a wish to create a new one.
            if (const auto conversation = AdHocOf(item); conversation && m_dialogs.RunAdHocWizard) {
                m_dialogs.RunAdHocWizard(conversation, plat::GetActiveWindow());
            }
            break;
        case kCommandLeaveConversation:
            LeaveConversation(item);
            break;
        case kCommandTalkToUser:
            m_tabFrame.DisplayTab(m_contacts->GetHwnd());
            // The channel's user list is closed before the selection, so that the item is sought
            // among the contacts and not among the channel's users.
            m_contacts->CloseChannelUsers();
            m_contacts->SelectItem(item, true, true, true, false);
            break;
        case kCommandConnect:
            ConnectOrDisconnect(item);
            break;
        case kCommandShowUsers:
            if (item->IsMultiUser() || item->IsGroup()) {
                // Noted before DisplayTab, because once the contacts tab is shown m_current may
                // already be that tab.
                m_previous = m_current;
                m_tabFrame.DisplayTab(m_contacts->GetHwnd());
                m_contacts->ShowChannelUsers(item);
            }
            break;
        case kCommandSetSolo:
            if (solo) {
                solo->PromoteSolo(item);
            }
            break;
        default:
            OnItemCommand(command, item);
            break;
    }
}

// The commands that only hand the item to the controller, or toggle one of its marks.
void CContactsTabbedDlg::OnItemCommand(int command, const Item& item) {
    switch (command) {
        case kCommandPlayNewMessages:
            m_client.OpenNextMessage(item);
            break;
        case kCommandShowHistory:
            // An item that is neither a contact item nor multi-user is looked up by its name
            // alone; the others are passed as they are.
            if (!item->IsContactItem() && !item->IsMultiUser()) {
                m_client.ShowContactHistory(item->GetName());
            } else {
                m_client.ShowHistory(item);
            }
            break;
        case kCommandCallAlert:
            // A multi-user item is alerted at once, with empty texts. A single user is opened in
            // the chat instead, by the same call as for kCommandSendText.
            if (item->IsMultiUser()) {
                m_client.SendCallAlert(item, std::wstring(), std::string(), true);
            } else {
                m_client.ShowItemInChat(item, true);
            }
            break;
        case kCommandSendText:
            m_client.ShowItemInChat(item, true);
            break;
        case kCommandMuteInChannel:
            ToggleMuteInChannel(item);
            break;
        case kCommandMute:
            ToggleMute(item);
            break;
        case kCommandShareImage:
            ShareImage(item);
            break;
        case kCommandPlaybackGain:
            if (m_dialogs.RunPlaybackGain) {
                m_dialogs.RunPlaybackGain(item, plat::GetActiveWindow());
            }
            break;
        case kCommandOpenMap:
            OpenMap(item);
            break;
        case kCommandResetNewMessages:
            m_client.OnContactMessagesRead(item);
            break;
        default:
            break;
    }
}

void CContactsTabbedDlg::ToggleFavourite(const Item& item) {
    const auto list = m_client.GetBuddyList();
    const auto favourites = list ? list->GetFavourites() : nullptr;
    if (!favourites) {
        return;
    }
    // Membership of the favourites group is itself the mark, so there is no separate flag to keep
    // in step.
    if (favourites->HasMember(item)) {
        favourites->RemoveMember(item);
    } else {
        favourites->AddMember(item);
    }
}

void CContactsTabbedDlg::LeaveConversation(const Item& item) {
    const auto conversation = AdHocOf(item);
    if (!conversation) {
        return;
    }
    commands::Services services;
    history::WireCommandsHistory(services, m_services.historyManager);
    // The null stands where the wizard's jobs pass their completion: nothing here waits for the
    // outcome.
    m_client.PostNetworkJob(std::make_shared<CNetworkAdHocLeave>(&m_client, conversation, services, nullptr));
}

void CContactsTabbedDlg::ConnectOrDisconnect(const Item& item) {
    const auto channel = std::dynamic_pointer_cast<BUDDY_::CChannel>(item);
    if (!channel || !IsConnectable(*channel)) {
        return;
    }
    const int status = channel->GetStatusCode();
    const bool connected = status != 0 && status != 7;  // neither none nor gone
    // Status 0 or 7 means connect: the channel is marked connected and requested, and the client
    // is asked with true. A status such as 2 means disconnect: the channel is marked not
    // connected, the request mark stays as it was, and the client is asked with false.
    channel->SetConnected(!connected);
    if (!connected) {
        channel->SetConnectRequested(true);
    }
    m_client.ConnectChannel(item, !connected, "");
    if (const auto list = m_client.GetBuddyList()) {
        list->SetUpdating(true);
    }
}

// Only inside the channel the current tab lists.
void CContactsTabbedDlg::ToggleMuteInChannel(const Item& item) {
    const auto channel = std::dynamic_pointer_cast<BUDDY_::CChannel>(m_current->GetShownChannel());
    if (!channel) {
        return;
    }
    // The mark is kept in the channel under the user's name; the buddy's own mute state, which
    // ToggleMute flips, is not touched.
    if (channel->IsUserMutedLocally(item->GetName())) {
        channel->RemoveUserMutedLocally(item->GetName());
    } else {
        channel->AddUserMutedLocally(item->GetName());
    }
}

void CContactsTabbedDlg::ToggleMute(const Item& item) {
    const auto buddy = std::dynamic_pointer_cast<BUDDY_::CBuddy>(item);
    if (!buddy) {
        return;
    }
    const bool mute = !buddy->IsMuted();
    // An entry with an owner takes the new state itself. One without goes through the buddy list,
    // which gets the name and the multi-user flag instead of the item.
    if (buddy->GetOwner()) {
        buddy->SetMuted(mute, true);
    } else if (const auto list = m_client.GetBuddyList()) {
        list->SetMuted(mute, item->GetName(), item->IsMultiUser(), false);
    }
}

void CContactsTabbedDlg::ShareImage(const Item& item) {
    // The file dialog reads this buffer as the initial file name and writes the chosen path into
    // it, so it has to start with a zero to suggest none.
    std::wstring path(kPathLength, L'\0');
    OPENFILENAME dialog;
    dialog.hwndOwner = plat::GetActiveWindow();
    // Pairs of label and pattern, each closed by a zero. The literal's own terminator adds the
    // second zero that ends the list.
    static const wchar_t kFilter[] = L"Image files\0*.jpg;*.jpeg;*.png;*.gif;*.bmp;*.tiff\0All files\0*.*\0";
    dialog.lpstrFilter = kFilter;
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = static_cast<DWORD>(path.size());
    dialog.lpstrTitle = L"Select image to share";
    dialog.lpstrDefExt = L"jpg";
    dialog.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    if (GetOpenFileName(&dialog)) {
        // The string still has its full 4096 characters; c_str() lets the path end at the first
        // zero instead of carrying the padding along.
        m_client.SendImage({item}, path.c_str());
    }
}

// The user name goes into the address's query percent-encoded, so that no name adds or changes a parameter.
void CContactsTabbedDlg::OpenMap(const Item& item) {
    const auto servers = m_client.GetServers();
    if (!servers) {
        return;
    }
    // UTF-8 comes first, because percent-encoding works on bytes. The name "a&b" becomes "a%26b"
    // and stays whole as the value of username.
    const std::string address =
        servers->GetWebHost() + "/geotracker.html?username=" + UrlEncode(WideToUtf8(item->GetName()));
    m_client.OpenLink(Utf8ToWide(address));
}
