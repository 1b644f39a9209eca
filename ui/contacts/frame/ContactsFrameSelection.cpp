#include "client/CClient.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CBuddyListSnapshot.h"
#include "foundation/CUserSettingsWin32.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowPos.h"
#include "ui/contacts/frame/CContactsTabbedDlg.h"
#include "ui/contacts/tabs/CContactsTabDlg.h"

// The selection kept across a new sign-in, and the voice-activation recipients restored after it.

using namespace plat;

namespace {

// Channel status codes of a saved channel: its users are shown again, or it cannot be restored yet.
constexpr int kStatusShowUsers = 2;
constexpr int kStatusNotYet = 6;

std::vector<std::string> SplitKeys(const std::string& keys) {
    std::vector<std::string> split;
    std::size_t start = 0;
    while (start < keys.size()) {
        const std::size_t end = std::min(keys.find(';', start), keys.size());
        if (end > start) {
            split.push_back(keys.substr(start, end - start));
        }
        start = end + 1;
    }
    return split;
}

}  // namespace

void CContactsTabbedDlg::SaveSelection() {
    contactsui::SavedSelection saved;
    saved.userName = m_client.GetUsername();
    saved.recentsCurrent = m_current == m_recents;
    if (const Item channel = m_current->GetShownChannel()) {
        saved.channelKey = channel->GetKey();
    } else {
        std::vector<Item> selected;
        m_current->GetSelectedItems(selected);
        for (const Item& item : selected) {
            saved.itemKeys.push_back(item->GetKey());
        }
    }
    m_saved = std::move(saved);
}

// The current tab rebuilds first; the selection that rebuild makes is not stored as the voice-activation recipients,
// which the settings keep untouched.
bool CContactsTabbedDlg::RestoreSelection() {
    if (const HWND tab = m_current->GetHwnd()) {
        m_restoring = true;
        plat::SendMessage(tab, CContactsTabDlg::UM_REBUILD, 0, 0);
        m_restoring = false;
    }
    const auto settings = m_client.GetSettings();
    if (settings && RestoreVoxRecipients(settings)) {
        return true;
    }
    return RestoreSaved();
}

bool CContactsTabbedDlg::RestoreVoxRecipients(const std::shared_ptr<CUserSettingsWin32>& settings) {
    const auto list = m_client.GetBuddyList();
    if (!settings->GetSaveVoxState() || settings->GetVoxContact().empty() || !list) {
        return false;
    }
    bool first = true;
    for (const std::string& key : SplitKeys(settings->GetVoxContact())) {
        if (const Item item = list->FindByKey(key)) {
            m_current->SelectItem(item, first, true, true, true);
            first = false;
        }
    }
    if (first) {
        return false;
    }
    m_client.SetVoxSwitch(true, false);
    m_saved.reset();
    return true;
}

// Only the same user's selection comes back; a channel not to be restored yet keeps the record for a later try.
bool CContactsTabbedDlg::RestoreSaved() {
    if (!m_saved || m_saved->userName != m_client.GetUsername()) {
        return true;
    }
    if (m_saved->recentsCurrent && m_recents->GetHwnd()) {
        plat::ShowWindow(m_contacts->GetHwnd(), SW_HIDE);
        m_tabFrame.DisplayTab(m_recents->GetHwnd());
    }
    if (!m_saved->channelKey.empty()) {
        if (const Item channel = m_companion ? m_companion->FindByKey(m_saved->channelKey) : nullptr) {
            const auto* buddy = dynamic_cast<const BUDDY_::CBuddy*>(channel.get());
            const int status = buddy ? buddy->GetStatusCode() : 0;
            if (channel->IsGroup() || status == kStatusShowUsers) {
                m_current->ShowChannelUsers(channel);
            } else if (status == kStatusNotYet) {
                return false;
            } else {
                m_saved->itemKeys.clear();
            }
        }
        m_saved->channelKey.clear();
    }
    SelectKeys(m_saved->itemKeys, m_companion);
    m_saved.reset();
    return true;
}

void CContactsTabbedDlg::SelectKeys(const std::vector<std::string>& keys, const Snapshot& from) {
    bool first = true;
    for (const std::string& key : keys) {
        if (const Item item = from ? from->FindByKey(key) : nullptr) {
            m_current->SelectItem(item, first, true, true, true);
            first = false;
        }
    }
}
