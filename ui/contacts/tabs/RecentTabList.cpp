#include <algorithm>
#include <cstdint>

#include "client/CClient.h"
#include "contacts/CBuddyList.h"
#include "contacts/CBuddyListSnapshot.h"
#include "contacts/CItem.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/vocabulary/CaseFold.h"
#include "history/CHistoryItem.h"
#include "history/CHistoryManager.h"
#include "history/CRecentItem.h"
#include "history/ParticipantCollector.h"
#include "platform/toolkit/controls/ListView.h"
#include "platform/toolkit/controls/ListViewNotifications.h"
#include "platform/toolkit/wrappers/CListViewCtrl.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/WindowPos.h"
#include "ui/contacts/tabs/CRecentTabDlg.h"
#include "ui/contacts/tabs/RecentSelection.h"
#include "ui/contacts/tabs/TabSelection.h"
#include "ui/kit/links/CLinkStatic.h"
#include "ui/kit/thread/UiThread.h"

// The recents tab's list: its rows from the tab's copy of the recents, their selection across refreshes, the
// talk button and the voice-activation recipients, the pending selection of a key, and the unanswered bar.

using namespace plat;

int CRecentTabDlg::GetItemCount() {
    return m_feed ? static_cast<int>(m_feed->GetCount()) : 0;
}

CRecentTabDlg::Entry CRecentTabDlg::EntryAt(int row) const {
    return m_feed && row >= 0 ? m_feed->GetEntry(static_cast<std::size_t>(row)) : nullptr;
}

// The copy is registered with the history that exists now, and the search text applied; the list follows later.
void CRecentTabDlg::Refresh() {
    Register();
    m_names.reset();
    if (!m_hWnd) {
        return;
    }
    if (m_feed) {
        m_feed->SetFilter(foundation::FoldCase(GetHost().GetSearchText()));
    }
    Post(UM_RECENTS_REFRESH, 0, 0);
}

// A history made at a sign-in gets the tab's copy at the first refresh after it; a new copy, so that nothing the
// old history still tells reaches the new list.
void CRecentTabDlg::Register() {
    const auto history = m_client.GetHistoryManager();
    if (m_isRegistered || !history || !m_hWnd) {
        return;
    }
    const std::weak_ptr<CRecentTabDlg> self = weak_from_this();
    contactsui::RecentsFeed::Handlers handlers;
    handlers.window = m_hWnd;
    handlers.changed = [self] {
        if (const auto tab = self.lock()) {
            tab->OnFeedChanged();
        }
    };
    handlers.unanswered = [self](int count) {
        if (const auto tab = self.lock()) {
            plat::SendMessage(tab->m_hWnd, UM_RECENTS_UNANSWERED, static_cast<WPARAM>(count), 0);
        }
    };
    handlers.entryText = [this](const Entry& entry) { return EntryText(entry); };
    m_feed = std::make_shared<contactsui::RecentsFeed>(*m_services.uiThread, std::move(handlers));
    m_feed->SetFilter(foundation::FoldCase(GetHost().GetSearchText()));
    m_registered = history;
    m_isRegistered = true;
    history->AddRecentsListener(m_feed);
}

// The copy goes with the history it was registered with: its rows are that history's.
void CRecentTabDlg::Unregister() {
    if (const auto history = m_registered.lock(); history && m_feed) {
        history->RemoveRecentsListener(m_feed);
    }
    m_feed.reset();
    m_registered.reset();
    m_isRegistered = false;
}

// Changes wait while the tab is not current: its activation, or a row's paint, applies them.
void CRecentTabDlg::OnFeedChanged() {
    if (m_active && m_feed && m_feed->HasChanges()) {
        PostRefreshOnce();
    }
}

void CRecentTabDlg::PostRefreshOnce() {
    m_services.uiThread->PostFor(m_hWnd, "recents-refresh-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)),
                                 [this] { plat::SendMessage(m_hWnd, UM_RECENTS_REFRESH, 0, 0); });
}

// The entry's name, its partner's display name and name, for the search.
std::wstring CRecentTabDlg::EntryText(const Entry& entry) {
    const auto message = entry->GetItem();
    std::wstring text = message ? message->GetTitle(DisplayNames()) : std::wstring();
    if (const Item partner = m_facts.FindPartner(*entry)) {
        text += L" " + partner->GetDisplayName() + L" " + partner->GetName();
    }
    return text;
}

const std::map<std::wstring, std::wstring>& CRecentTabDlg::DisplayNames() {
    if (!m_names) {
        m_names = m_contacts ? m_contacts->GetDisplayNameMap() : std::map<std::wstring, std::wstring>();
    }
    return *m_names;
}

LRESULT CRecentTabDlg::OnRefresh(UINT, WPARAM, LPARAM, bool&) {
    if (!m_listAvailable || !m_feed) {
        plat::InvalidateRect(List(), nullptr, false);
        return 0;
    }
    const bool signingOut = GetHost().IsSigningOut();
    const std::vector<std::string> keys = RowKeys();
    std::vector<std::string> selected;
    for (const int row : SelectedRows()) {
        if (row < static_cast<int>(keys.size())) {
            selected.push_back(keys[static_cast<std::size_t>(row)]);
        }
    }
    const int focusedRow = CListViewCtrl(List()).GetNextItem(-1, LVNI_FOCUSED);
    const std::string focused =
        !signingOut && focusedRow >= 0 && focusedRow < static_cast<int>(keys.size()) ? keys[focusedRow] : "";
    if (ApplyFeed(signingOut) == CRecentSimpleSnapshot::kNothing) {
        plat::InvalidateRect(List(), nullptr, false);
        plat::InvalidateRect(m_hWnd, nullptr, false);
        return 0;
    }
    if (!signingOut) {
        RestoreSelection(selected, focused);
    }
    UpdateTalk();
    m_hover = {};
    if (contactsui::SelectsSoleHit(GetHost().GetSearchText(), GetItemCount(), plat::IsWindowVisible(m_hWnd),
                                   signingOut)) {
        CListViewCtrl(List()).SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        Post(UM_RECENTS_SEARCH_KEY, kSearchKeyCode, 0);
    }
    POINT cursor = GetCursorPos();
    plat::ScreenToClient(List(), &cursor);
    OnMouseMove(cursor.x, cursor.y);
    UpdateTooltips();
    UpdateEmptyNotice();
    plat::InvalidateRect(List(), nullptr, false);
    plat::InvalidateRect(m_hWnd, nullptr, false);
    return 0;
}

// The tab's own contact snapshot, so that the one the contacts tab draws from is left as it is; the row count
// follows the published copy unless only the order changed. Answers what the publication consumed.
int CRecentTabDlg::ApplyFeed(bool signingOut) {
    if (const auto list = m_client.GetBuddyList()) {
        m_contacts = list->MakeFilteredSnapshot(false, false, nullptr, L"").first;
    } else {
        m_contacts.reset();
    }
    m_names.reset();
    const int kind = m_feed->Publish();
    if (kind == CRecentSimpleSnapshot::kNothing || kind == CRecentSimpleSnapshot::kStateChanged) {
        return kind;
    }
    const int count = signingOut ? 0 : GetItemCount();
    RECT rect{};
    plat::GetClientRect(List(), &rect);
    m_list.FitColumns(true, rect.right, rect.bottom, count);
    CListViewCtrl(List()).SetItemCountEx(count, LVSICF_NOSCROLL);
    m_list.FitColumns(false, rect.right, rect.bottom, count);
    return kind;
}

void CRecentTabDlg::RestoreSelection(const std::vector<std::string>& selected, const std::string& focused) {
    const contactsui::RecentSelection again = contactsui::RestoreRecentSelection(RowKeys(), selected, focused);
    const CListViewCtrl list(List());
    for (std::size_t row = 0; row < again.selected.size(); ++row) {
        const int index = static_cast<int>(row);
        const bool now = (list.GetItemState(index, LVIS_SELECTED) & LVIS_SELECTED) != 0;
        if (now != again.selected[row]) {
            list.SetItemState(index, again.selected[row] ? LVIS_SELECTED : 0, LVIS_SELECTED);
        }
    }
    if (again.firstSelected >= 0) {
        list.EnsureVisible(again.firstSelected, false);
    }
    if (again.focused >= 0) {
        list.SetItemState(again.focused, LVIS_FOCUSED, LVIS_FOCUSED);
        list.EnsureVisible(again.focused, false);
    }
}

std::vector<int> CRecentTabDlg::SelectedRows() const {
    std::vector<int> rows;
    const CListViewCtrl list(List());
    for (int row = list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list.GetNextItem(row, LVNI_SELECTED)) {
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> CRecentTabDlg::RowKeys() const {
    std::vector<std::string> keys;
    if (m_feed) {
        for (const Entry& entry : *m_feed->GetPublished()) {
            keys.push_back(entry ? entry->GetKey() : std::string());
        }
    }
    return keys;
}

LRESULT CRecentTabDlg::OnSelection(UINT, WPARAM, LPARAM, bool&) {
    UpdateTalk();
    return 0;
}

// The talk button is allowed for 1 to 1000 recipients; while voice activation runs and its state is saved, the
// selected partners' keys become its recipients. Only the current tab's selection does: the talk button and the
// recipients are the current tab's, and a refresh of this tab behind another changes neither.
void CRecentTabDlg::UpdateTalk() {
    if (!m_active) {
        return;
    }
    if (GetItemCount() == 0 || GetHost().IsSigningOut()) {
        m_talkButton.setTalkAllowed(false);
        return;
    }
    if (m_feed && m_feed->HasChanges()) {
        PostRefreshOnce();
    }
    Items selected;
    GetSelectedItems(selected);
    m_talkButton.setTalkAllowed(
        contactsui::IsTalkAllowed(contactsui::CountTalkRecipients(selected, nullptr, false, GetHost().IsManager())));
    const auto settings = m_client.GetSettings();
    if (m_client.IsSignedIn() && m_client.IsVoxActive() && settings && settings->GetSaveVoxState() &&
        !GetHost().IsRestoringSelection()) {
        settings->SetVoxContact(contactsui::VoxContactKeys(selected));
    }
}

void CRecentTabDlg::GetSelectedItems(std::vector<Item>& items) {
    for (const int row : SelectedRows()) {
        if (const Entry entry = EntryAt(row)) {
            const Items participants = m_facts.GetParticipants(*entry);
            items.insert(items.end(), participants.begin(), participants.end());
        }
    }
}

void CRecentTabDlg::GetTalkTargets(std::set<Item>& targets, Item& soleGroup, Item& third, bool onlyAvailable) {
    targets.clear();
    soleGroup.reset();
    third.reset();
    Items selected;
    GetSelectedItems(selected);
    contactsui::CollectRecentTalkTargets(selected, onlyAvailable, GetHost().IsManager(), targets);
}

CRecentTabDlg::Item CRecentTabDlg::GetFocusedItem() {
    if (GetHost().IsSigningOut()) {
        return nullptr;
    }
    const Entry entry = EntryAt(CListViewCtrl(List()).GetNextItem(-1, LVNI_FOCUSED));
    Item partner = entry ? m_facts.FindPartner(*entry) : nullptr;
    m_menuEntry = entry;
    m_menuPartner = partner;
    return partner;
}

// The row of the item's key; answered at once, and whether the row was found, when `synchronous`.
bool CRecentTabDlg::SelectItem(const Item& item, bool deselectOthers, bool ensureVisible, bool, bool synchronous) {
    if (!item) {
        return false;
    }
    {
        const std::lock_guard guard(m_lock);
        m_select.Set(item->GetKey(), deselectOthers, ensureVisible, true);
    }
    if (!synchronous) {
        return plat::PostMessage(m_hWnd, UM_RECENTS_SELECT_PENDING, 0, 0);
    }
    plat::SendMessage(m_hWnd, UM_RECENTS_SELECT_PENDING, 0, 0);
    const std::lock_guard guard(m_lock);
    return m_select.WasFound();
}

LRESULT CRecentTabDlg::OnSelectPending(UINT, WPARAM, LPARAM, bool&) {
    const std::vector<std::string> keys = RowKeys();
    int row = -1;
    bool deselect = false;
    bool focus = false;
    {
        const std::lock_guard guard(m_lock);
        row = m_select.FindRow(keys);
        deselect = m_select.DeselectsOthers();
        focus = m_select.Focuses();
    }
    if (row < 0) {
        return 0;
    }
    const CListViewCtrl list(List());
    if (deselect) {
        list.SetItemState(-1, 0, LVIS_SELECTED);
        if (focus) {
            list.EnsureVisible(row, false);
        }
    }
    list.SetItemState(row, LVIS_FOCUSED, LVIS_FOCUSED);
    list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    if (focus && plat::IsWindowVisible(List())) {
        plat::SetFocus(List());
        list.SetItemState(row, LVIS_FOCUSED, LVIS_FOCUSED);
    }
    return 0;
}

// The filter is cleared so that every row is there to choose from.
void CRecentTabDlg::SelectOldestUnanswered() {
    if (!m_feed) {
        return;
    }
    m_feed->SetFilter(L"");
    plat::SendMessage(m_hWnd, UM_RECENTS_REFRESH, 0, 0);
    const int row = contactsui::FindOldestUnanswered(GetItemCount(), [this](int index) {
        const Entry entry = EntryAt(index);
        return entry && m_facts.IsUnanswered(*entry);
    });
    if (row < 0) {
        return;
    }
    {
        const std::lock_guard guard(m_lock);
        m_select.Set(EntryAt(row)->GetKey(), true, true, true);
    }
    plat::SendMessage(m_hWnd, UM_RECENTS_SELECT_PENDING, 0, 0);
}

// The worker marks every conversation answered and reports the count 0, which hides the bar.
void CRecentTabDlg::Dismiss() {
    if (const auto history = m_client.GetHistoryManager()) {
        history->RequestDismissAll();
    }
}

LRESULT CRecentTabDlg::OnUnanswered(UINT, WPARAM wParam, LPARAM, bool&) {
    const int count = static_cast<int>(wParam);
    if (count != 0 && m_countLink) {
        m_countLink->SetText(contactsui::UnansweredBar::CountText(m_texts.countMarkup, count));
    }
    if (m_bar.SetCount(count)) {
        ForceResize();
        GetHost().RedrawAll();
    }
    RepaintAll();
    return 0;
}

void CRecentTabDlg::RepaintAll() {
    plat::PostMessage(m_hWnd, UM_RECENTS_REPAINT, 0, 0);
}

void CRecentTabDlg::OnItemChanged(const Item&, int kind) {
    plat::PostMessage(m_hWnd, kind == 1 ? UM_RECENTS_REDRAW_ITEMS : UM_RECENTS_REPAINT, 0, 0);
}

void CRecentTabDlg::Redraw() {
    plat::InvalidateRect(m_hWnd, nullptr, false);
    plat::InvalidateRect(List(), nullptr, false);
}

// The three flags over the tab's contacts, incoming while a message plays from the tab, else over the partners of
// the single-partner rows.
void CRecentTabDlg::GetActivity(unsigned char flags[3], unsigned char[3]) {
    Items items;
    if (m_contacts) {
        for (int index = 0; index < m_contacts->GetCount(); ++index) {
            items.push_back(m_contacts->GetItem(index));
        }
    }
    const auto mark = [&flags](const Items& from) {
        for (const Item& item : from) {
            if (item) {
                const bool recipient = item->IsOutgoingRecipient();
                flags[0] |= item->HasIncomingActivity() ? 1 : 0;
                flags[1] |= recipient && item->IsConnectPending() ? 1 : 0;
                flags[2] |= recipient && !item->IsConnectPending() ? 1 : 0;
            }
        }
    };
    mark(items);
    if (!m_replay.GetKey().empty()) {
        flags[0] = 1;
    }
    if (flags[0] == 0 && flags[1] == 0 && flags[2] == 0) {
        Items partners;
        for (int row = 0; row < GetItemCount(); ++row) {
            const Entry entry = EntryAt(row);
            if (entry && history::ParticipantCollector::Ids(entry->GetKey()).size() == 1) {
                partners.push_back(m_facts.FindPartner(*entry));
            }
        }
        mark(partners);
    }
    Redraw();
}

LRESULT CRecentTabDlg::OnNotify(UINT, WPARAM, LPARAM lParam, bool& handled) {
    const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
    if (header.hwndFrom != List()) {
        handled = false;
        return 0;
    }
    if (header.code == LVN_ITEMCHANGED) {
        Post(UM_RECENTS_SELECTION, 0, 0);
        return 0;
    }
    LRESULT result = 0;
    contactsui::OnTabListNotify(m_list, header, GetHost().IsSigningOut(), result);
    return result;
}
