/*
 * Carries requests from outside and from the tabs to the parts of the window they concern: the
 * tabs, the shared drawing object, the tab frame and the buddy list. Some go to every tab, others
 * only to the current one, m_current. The file also keeps two pieces of shared state: the
 * snapshots made from the buddy list, and the weak link to the tab to go back to.
 */
#include "client/CClient.h"
#include "contacts/CBuddyList.h"
#include "contacts/CCrosslinkManager.h"
#include "contacts/CrosslinkInfo.h"
#include "platform/ui/MessageQueue.h"
#include "ui/contacts/frame/CContactsTabbedDlg.h"
#include "ui/contacts/rows/CContactDrawing.h"
#include "ui/contacts/tabs/CContactsTabDlg.h"
#include "ui/contacts/tabs/CRecentTabDlg.h"
#include "ui/kit/talk/CMessageButton.h"

// What the outside and the tabs ask of the window that is not its own layout, search, painting or talk.

using namespace plat;

namespace {

constexpr int kViewChannelUsers = 10;
constexpr int kViewRecents = 2;
constexpr int kViewContacts = 1;

}  // namespace

void CContactsTabbedDlg::SetCompactStyle(bool compact) {
    m_compact = compact;
    // The tabs take the style before UpdateTabStrip runs, because the strip's height is read from
    // the contacts tab's row height.
    ForEachTab([compact](CContactsTabDlgBase& tab) { tab.SetCompactStyle(compact); });
    m_drawing->SetCompact(compact);
    // Before the window exists the style is only stored and passed on; there is nothing to lay out
    // yet.
    if (!m_hWnd) {
        return;
    }
    UpdateTabStrip();
    // The search band is one row high, so a visible bar is shown again to take the new height.
    if (m_searchVisible) {
        ShowSearchBar(true);
    }
}

void CContactsTabbedDlg::SetListAvailable(bool available) {
    ForEachTab([available](CContactsTabDlgBase& tab) { tab.SetListAvailable(available); });
}

// The contacts tab has no hint line of its own yet.
void CContactsTabbedDlg::SetContactsHint(bool) {}

void CContactsTabbedDlg::PostToRecents() {
    // Posting returns at once and the reload follows from the message queue. Without a recents
    // window the request is dropped.
    if (const HWND recents = m_recents->GetHwnd()) {
        plat::PostMessage(recents, CRecentTabDlg::UM_RECENTS_RELOAD, 0, 0);
    }
}

void CContactsTabbedDlg::SetManager(bool manager) {
    m_manager = manager;
    m_current->Refresh();
}

void CContactsTabbedDlg::ShowContactsTab() {
    for (const Tab& tab : {m_recents, m_favourites, m_adHocs}) {
        if (const HWND window = tab->GetHwnd()) {
            plat::ShowWindow(window, SW_HIDE);
        }
    }
    m_contacts->CloseChannelUsers();
    m_tabFrame.DisplayTab(m_contacts->GetHwnd());
    m_tabFrame.UpdateLayout();
}

// The channel test comes first, so a tab that lists a channel's users reports 10 whichever tab it
// is. Favourites and ad hoc conversations report 1, like the contacts.
int CContactsTabbedDlg::GetViewKind() {
    if (m_current->GetShownChannel()) {
        return kViewChannelUsers;
    }
    return m_current == m_recents ? kViewRecents : kViewContacts;
}

// Logos of the linked networks' companies and of the user's own company are fetched again.
void CContactsTabbedDlg::OnSettingsChanged() {
    m_drawing->ReloadHistorySetting();
    // The cast is unchecked: m_recents has to hold a CRecentTabDlg.
    std::static_pointer_cast<CRecentTabDlg>(m_recents)->ReloadHistorySetting();
    const auto list = m_client.GetBuddyList();
    const auto links = list ? list->GetCrosslinkManager() : nullptr;
    const auto known = links ? links->GetList() : nullptr;
    // With no linked network the user's own company logo is not requested either.
    if (known && !known->empty()) {
        for (const auto& link : *known) {
            links->DownloadLogo(link->companyLogo);
        }
        links->DownloadLogo(list->GetCompanyLogo());
    }
    m_contacts->RepaintAll();
}

void CContactsTabbedDlg::OnMixingModeChanged() {
    m_contacts->OnMixingModeChanged();
    // Favourites are told only if that tab exists and is a CContactsTabDlg.
    if (const auto favourites = std::dynamic_pointer_cast<CContactsTabDlg>(m_favourites)) {
        favourites->OnMixingModeChanged();
    }
}

// Selects in the recents and in the contacts tab alike, whichever is current. The result is that
// of the contacts tab when it is current, otherwise that of the recents, even if a third tab is
// showing.
bool CContactsTabbedDlg::SelectItem(const Item& item, bool deselectOthers, bool ensureVisible, bool focusList,
                                    bool synchronous) {
    const bool recents = m_recents->SelectItem(item, deselectOthers, ensureVisible, focusList, synchronous);
    const bool contacts = m_contacts->SelectItem(item, deselectOthers, ensureVisible, focusList, synchronous);
    return m_current == m_contacts ? contacts : recents;
}

void CContactsTabbedDlg::RebuildContactsSnapshot(const Item& channel, bool clear) {
    const auto list = m_client.GetBuddyList();
    if (!list || clear) {
        // Only m_snapshot is dropped. m_companion keeps its last value, which MenuContext hands on
        // for looking up names.
        m_snapshot.reset();
        return;
    }
    auto [filtered, all] = list->MakeFilteredSnapshot(false, false, channel, GetSearchText());
    m_snapshot = std::move(filtered);
    m_companion = std::move(all);
}

bool CContactsTabbedDlg::ReturnToPreviousTab(const Item& item) {
    // The link is weak, so the tab may be gone; the locked pointer keeps it alive until the end of
    // this method.
    const Tab previous = m_previous.lock();
    if (!previous) {
        return false;
    }
    previous->SelectItem(item, true, true, true, false);
    m_tabFrame.DisplayTab(previous->GetHwnd());
    // The way back is good for one use: a second call returns false until m_previous is set again.
    m_previous.reset();
    return true;
}
