/*
 * Fills and drives the history window's list, which shows either one contact's records or the
 * results of a filter search; m_contact decides which, and an empty one means search. ShowContact
 * and ShowSearch set that state and then share ShowRows, which sends UM_RELOAD so that Reload
 * replaces m_rows and tells the list its new count. Changes in the store come back through
 * OnHistoryChanged, OnItemUpdated and OnItemChanged, which reload or repaint. Row indices are
 * positions in m_rows, where the "Load full history" row, when present, takes index 0 and shifts
 * the records by one.
 */
#include <algorithm>

#include "client/CClient.h"
#include "contacts/CBuddyList.h"
#include "contacts/CItem.h"
#include "foundation/CCustomization.h"
#include "foundation/OpenUrl.h"
#include "foundation/vocabulary/CaseFold.h"
#include "history/CGallery.h"
#include "history/CHistoryChannelMgmt.h"
#include "history/CHistoryItemImage.h"
#include "history/CHistoryManager.h"
#include "history/CLocationHistoryItem.h"
#include "platform/toolkit/controls/ListView.h"
#include "platform/ui/Activation.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "ui/conversation/history/CFakeHistoryItem.h"
#include "ui/conversation/history/CHistoryDlg.h"

// The rows: what is shown, its paging, keeping the view at the bottom, and activating a row.

using namespace plat;

namespace {

// What the filter box hands the search at most.
constexpr std::size_t kFilterLimit = 259;

// An item of -1 applies the change to every row of the list. Bits outside `mask` stay as they are,
// so a caller can clear the selection without moving the focus.
void SetItemState(HWND list, int item, UINT state, UINT mask) {
    LVITEM change;
    change.state = state;
    change.stateMask = mask;
    plat::SendMessage(list, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&change));
}

bool SameId(const std::string& a, const std::string& b) {
    return IsEqualNoCaseA(a, b);
}

}  // namespace

std::shared_ptr<CHistoryManager> CHistoryDlg::History() const {
    return m_client->GetHistoryManager();
}

// The row is known by identity: m_loadFull is one object that Reload puts into m_rows, so
// comparing pointers is enough and its history id is not consulted.
bool CHistoryDlg::IsLoadFullRow(const std::shared_ptr<CHistoryItem>& item) const {
    return item == m_loadFull;
}

// Runs each time rows are shown, so a history manager that was absent at one showing is picked up
// at the next.
void CHistoryDlg::RegisterListener() {
    if (const auto history = History()) {
        history->AddClient(m_listener);
    }
}

void CHistoryDlg::ShowContact(const std::shared_ptr<BUDDY_::CItem>& contact) {
    if (!contact) {
        ShowSearch(L"");
        return;
    }
    // Set before the filter is emptied, so that a change notice from the edit box finds a contact
    // in OnFilterChange and does not start a search.
    m_contact = contact;
    plat::SetWindowText(m_filter, L"");
    plat::ShowWindow(m_clear.GetHwnd(), SW_HIDE);
    plat::ShowWindow(m_filter, SW_HIDE);
    ShowRows();
}

void CHistoryDlg::ShowSearch(const std::wstring& text) {
    m_contact.reset();
    plat::ShowWindow(m_filter, SW_SHOW);
    plat::SetWindowText(m_filter, text);
    ShowRows();
    UpdateClearButton();
}

// Steps 2 to 4 of showing a contact or a search.
void CHistoryDlg::ShowRows() {
    // Without a buddy list the earlier names stay. A new map replaces the old one instead of being
    // edited, so whoever still holds the old one keeps it unchanged.
    if (const auto list = m_client->GetBuddyList()) {
        m_names = std::make_shared<const CHistoryItem::ContactNames>(list->GetDisplayNameMap());
    }
    RegisterListener();
    StopPlayback();
    // Sent, not posted: m_rows must be renewed before ScrollToEnd works out the distance and
    // selects the last row.
    plat::SendMessage(m_hWnd, UM_RELOAD, 0, 0);
    ScrollToEnd();
    plat::SetFocus(m_list.GetHwnd());
    plat::InvalidateRect(m_hWnd, nullptr, true);
}

// Leaves search results and empty lists alone; a hidden window is not reloaded either.
void CHistoryDlg::ReloadRows() {
    if (m_hWnd && plat::IsWindowVisible(m_hWnd) && m_contact && !m_rows.empty()) {
        plat::SendMessage(m_hWnd, UM_RELOAD, 0, 0);
    }
}

// Going through the message makes Reload run on the window's own thread, whichever thread sends
// it.
LRESULT CHistoryDlg::OnReload(UINT, WPARAM, LPARAM, bool&) {
    Reload();
    return 0;
}

// Longer text is cut at the end: of 300 characters the first 259 are searched for.
std::wstring CHistoryDlg::FilterText() const {
    std::wstring text = plat::GetWindowText(m_filter);
    if (text.size() > kFilterLimit) {
        text.resize(kFilterLimit);
    }
    return text;
}

// A limit of 0 asks for every record. The history manager is used unchecked here, so Reload tests
// for it first.
void CHistoryDlg::ReadRows(HistoryItemList& rows, std::size_t limit) {
    const auto history = History();
    if (m_contact) {
        history->GetContactPage(m_contact, rows, limit);
    } else {
        history->Search(FilterText(), 0, rows, limit);
    }
}

// 25 records, with the "Load full history" row before them when there may be more; every record in full history.
void CHistoryDlg::Reload() {
    if (!History()) {
        return;
    }
    HistoryItemList rows;
    ReadRows(rows, m_fullHistory ? 0 : kPageRows);
    if (m_contact) {
        RepaintBand();
    }
    // A full page is the one sign that more may exist, so with exactly 25 records the extra row
    // still appears and the list has 26 rows; with 24 it has 24.
    if (!m_fullHistory && rows.size() == kPageRows) {
        rows.insert(rows.begin(), m_loadFull);
    }
    // m_rows changes before the list hears of the new count, because the list may ask for rows by
    // index as soon as it knows it. LVSICF_NOSCROLL keeps the scroll position, leaving it to the
    // callers whether to move to the end.
    m_rows = std::move(rows);
    plat::SendMessage(m_list.GetHwnd(), LVM_SETITEMCOUNT, m_rows.size(), LVSICF_NOSCROLL);
    RECT client{};
    plat::GetClientRect(m_list.GetHwnd(), &client);
    // The columns are fitted after the rows are replaced, since the fit takes the new number of
    // rows.
    m_list.FitColumns(false, client.right, client.bottom, GetItemCount());
    plat::InvalidateRect(m_list.GetHwnd(), nullptr, false);
}

void CHistoryDlg::ScrollToEnd() {
    const HWND list = m_list.GetHwnd();
    // The distance is the height of all rows together, enough to reach the end from wherever the
    // list stands: 26 rows of 20 pixels scroll by 520.
    plat::SendMessage(list, LVM_SCROLL, 0, GetItemCount() * RowHeight());
    // Selection and focus are cleared on every row first, so that the last row alone ends up with
    // them.
    SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    if (!m_rows.empty()) {
        SetItemState(list, GetItemCount() - 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
}

// The row 2 pixels above the list's last full row: none there, or the last row, counts as the bottom.
bool CHistoryDlg::IsViewAtBottom() {
    const HWND list = m_list.GetHwnd();
    RECT client{};
    plat::GetClientRect(list, &client);
    LVHITTESTINFO hit;
    // With a client height of 200 and rows of 20 pixels the probe is at y = 178. A short list that
    // leaves this point blank gives -1, which counts as the bottom.
    hit.pt = {10, client.bottom - RowHeight() - 2};
    const int row = static_cast<int>(plat::SendMessage(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    return row < 0 || row == GetItemCount() - 1;
}

LRESULT CHistoryDlg::OnHistoryChanged(UINT, WPARAM, LPARAM, bool&) {
    bool atBottom = false;
    if (IsActive()) {
        RepaintBand();
        // Measured before Reload, while the list still has its old rows; afterwards a new last row
        // would make a view that was at the bottom look scrolled up.
        atBottom = IsViewAtBottom();
    }
    Reload();
    // Follows new records if the user was at the end, and otherwise leaves the view where they
    // were reading. Unlike ScrollToEnd it does not touch the selection.
    if (IsActive() && atBottom && !m_rows.empty()) {
        plat::SendMessage(m_list.GetHwnd(), LVM_ENSUREVISIBLE, static_cast<WPARAM>(GetItemCount() - 1), 0);
    }
    return 0;
}

// Does nothing while a contact is shown, since the filter has no part in that view.
LRESULT CHistoryDlg::OnFilterChange(WORD, WORD, HWND, bool&) {
    if (!m_contact) {
        Reload();
        ScrollToEnd();
        UpdateClearButton();
    }
    return 0;
}

LRESULT CHistoryDlg::OnClearFilter(WORD, WORD, HWND, bool&) {
    ShowSearch(L"");
    // Comes after ShowSearch, which ends by giving the focus to the list; the other way round the
    // user could not go on typing.
    plat::SetFocus(m_filter);
    return 0;
}

LRESULT CHistoryDlg::OnBackButton(WORD, WORD, HWND, bool&) {
    // Ends full history, so that the next Reload is back to a single page.
    m_fullHistory = false;
    m_client->CloseHistoryView();
    return 0;
}

// Searches from the bottom up, so of rows with the same id the lowest one is returned; -1 means no
// such row. Ids are compared without regard to case.
int CHistoryDlg::FindRow(const std::string& historyId) const {
    for (int row = static_cast<int>(m_rows.size()) - 1; row >= 0; --row) {
        if (!IsLoadFullRow(m_rows[row]) && SameId(m_rows[row]->GetHistoryId(), historyId)) {
            return row;
        }
    }
    return -1;
}

void CHistoryDlg::OnItemUpdated(const std::shared_ptr<CHistoryItem>& item) {
    if (!m_hWnd || !plat::IsWindowVisible(m_hWnd) || !m_list.GetHwnd() || !item) {
        return;
    }
    // From kSearchRowsBelow rows on the lookup is skipped and the list is repainted whether or not
    // it holds the item. A repaint is enough here, as the set of rows stays the same.
    if (m_rows.size() >= kSearchRowsBelow || FindRow(item->GetHistoryId()) >= 0) {
        plat::InvalidateRect(m_list.GetHwnd(), nullptr, false);
    }
}

void CHistoryDlg::OnItemChanged(const std::shared_ptr<CHistoryItem>& item) {
    if (!m_hWnd || !plat::IsWindowVisible(m_hWnd) || !m_list.GetHwnd() || !item) {
        return;
    }
    // Unlike OnItemUpdated this reads the rows again, and does so just for an item that is among
    // them. The selection is dropped afterwards because an index may now stand for another record;
    // the focus stays.
    if (FindRow(item->GetHistoryId()) >= 0) {
        plat::SendMessage(m_hWnd, UM_RELOAD, 0, 0);
        SetItemState(m_list.GetHwnd(), -1, 0, LVIS_SELECTED);
    }
}

void CHistoryDlg::OnItemDoubleClick(int index, const RECT&, POINT) {
    // A double click below the rows counts as one on the last row. With no rows this gives -1,
    // which ActivateRow ignores by testing for an empty list first.
    ActivateRow(index < 0 ? GetItemCount() - 1 : index);
}

// Double click, Enter or Play on a row; an index past the rows stands for the last one.
void CHistoryDlg::ActivateRow(int index) {
    if (m_rows.empty()) {
        return;
    }
    if (index < 0 || index >= GetItemCount()) {
        index = GetItemCount() - 1;
    }
    // A copy of the pointer, not a reference into m_rows: the reload below replaces that list
    // while the item is still in use.
    const std::shared_ptr<CHistoryItem> item = m_rows[index];
    if (IsLoadFullRow(item)) {
        if (index == 0) {
            m_fullHistory = true;
            plat::SendMessage(m_hWnd, UM_RELOAD, 0, 0);
        }
    } else if (item->IsText()) {
        m_client->SelectChatContact(item, true);
    } else if (const auto image = std::dynamic_pointer_cast<CHistoryItemImage>(item)) {
        const auto gallery = m_client->GetGallery();
        // An image whose file the gallery does not have is not opened.
        if (gallery && gallery->HasImageFile(*image)) {
            m_client->OnSharedImageReceived(m_contact, image, FilterText());
        }
    } else if (item->IsAudio()) {
        ActivateVoiceRow(index);
    } else if (item->IsLocation()) {
        OpenLocation(*item);
    } else if (const auto* event = dynamic_cast<const CHistoryChannelMgmt*>(item.get())) {
        if (CHistoryChannelMgmt::IsEmergencyOrConversationEvent(event->GetAction()) &&
            !item->GetEmergencyId().empty()) {
            m_client->ShowEmergency(item->GetEmergencyId());
        }
    }
}

// Only as a web or mail address, by argument vector.
void CHistoryDlg::OpenLocation(const CHistoryItem& item) {
    if (const auto* location = dynamic_cast<const CLocationHistoryItem*>(&item)) {
        const auto customization = m_client->GetCustomization();
        // Without a customization, the map address of a default-constructed one is used.
        OpenUrl(location->GetMapLink(customization ? customization->GetMapUrl() : CCustomization().GetMapUrl()));
    }
}
