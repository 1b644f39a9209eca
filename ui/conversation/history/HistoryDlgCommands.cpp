/*
 * Turns keys, the context menu and its commands into actions on the selected history records.
 * OnContextMenu loads a fresh menu, PrepareMenu fills in its texts, and UpdateMenuState greys its
 * commands when the popup is about to open. The command handlers don't rely on that state: they
 * work out the selection again when they run. Deletions go through DeleteRecords and end in a
 * synchronous reload of the rows, while marking as read or unread changes the records in place and
 * needs just a repaint.
 */
#include "client/CClient.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CItem.h"
#include "foundation/CUserSettingsWin32.h"
#include "history/CCallAlertHistoryItem.h"
#include "history/CHistoryItemImage.h"
#include "history/CHistoryManager.h"
#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/controls/ListView.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/toolkit/menu/Menu.h"
#include "platform/toolkit/menu/MenuResource.h"
#include "platform/ui/Activation.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/WindowPos.h"
#include "ui/conversation/alerts/SectionTexts.h"
#include "ui/conversation/history/CHistoryDlg.h"

// The context menu, its commands and the keys.

using namespace plat;

namespace {

void SetItemText(HMENU menu, UINT command, const std::wstring& text) {
    MENUITEMINFO info;
    info.fMask = MIIM_STRING;
    // dwTypeData takes a non-const pointer, so the text goes through a local copy that lives until
    // SetMenuItemInfo returns.
    std::wstring copy = text;
    info.dwTypeData = copy.data();
    SetMenuItemInfo(menu, command, false, &info);
}

void Enable(HMENU menu, UINT command, bool enabled) {
    EnableMenuItem(menu, command, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

// A name shown in a menu as typed: the menu would take "&" for a mnemonic.
std::wstring MenuLiteral(const std::wstring& text) {
    std::wstring literal;
    for (const wchar_t c : text) {
        literal += c;
        // "Q&A" becomes "Q&&A", which the menu draws as "Q&A".
        if (c == L'&') {
            literal += c;
        }
    }
    return literal;
}

// Replaces the first occurrence of the key; a text without the key comes back unchanged.
std::wstring Replaced(std::wstring text, const std::wstring& key, const std::wstring& value) {
    if (const auto at = text.find(key); at != std::wstring::npos) {
        text.replace(at, key.size(), value);
    }
    return text;
}

int SelectedRow(HWND list) {
    // Starting from -1 makes the search include row 0. The result is -1 when nothing is selected,
    // so callers test for row >= 0.
    return static_cast<int>(plat::SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

}  // namespace

bool CHistoryDlg::PreTranslateMessage(MSG& message) {
    if (!m_hWnd || message.message != WM_KEYDOWN) {
        return m_hWnd && IsDialogMessage(m_hWnd, &message);
    }
    const HWND list = m_list.GetHwnd();
    // Escape and Backspace close the view only when they were sent to the list; with the focus
    // elsewhere they go on to IsDialogMessage, so that Backspace still edits text.
    if (message.hwnd == list && (message.wParam == VK_ESCAPE || message.wParam == VK_BACK)) {
        m_client->CloseHistoryView();
        return true;
    }
    // Enter is consumed even when no row is selected; otherwise IsDialogMessage would turn it into
    // the dialog's default command.
    if (message.wParam == VK_RETURN && plat::GetFocus() == list) {
        if (const int row = SelectedRow(list); row >= 0) {
            ActivateRow(row);
        }
        return true;
    }
    return IsDialogMessage(m_hWnd, &message);
}

// The selected rows that are stored records, in row order.
HistoryItemList CHistoryDlg::SelectedRecords() const {
    HistoryItemList records;
    const HWND list = m_list.GetHwnd();
    // Each search begins after the row found last: with rows 2 and 5 selected it yields 2, 5 and
    // then -1, which ends the loop. The check against m_rows keeps a row number the list knows but
    // m_rows doesn't from being used as an index.
    for (int row = SelectedRow(list); row >= 0 && row < static_cast<int>(m_rows.size());
         row = static_cast<int>(plat::SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED))) {
        if (!IsLoadFullRow(m_rows[row])) {
            records.push_back(m_rows[row]);
        }
    }
    return records;
}

// The sender of the selected incoming voice message, call alert or picture, when it is in the contact list.
std::shared_ptr<BUDDY_::CItem> CHistoryDlg::SelectedAuthor() const {
    const auto list = m_client->GetBuddyList();
    const HistoryItemList selected = SelectedRecords();
    if (!m_contact || !list || selected.empty()) {
        return nullptr;
    }
    // With several records selected, the first one alone decides.
    const CHistoryItem& item = *selected.front();
    const bool authored = item.IsAudio() || dynamic_cast<const CCallAlertHistoryItem*>(&item) ||
                          dynamic_cast<const CHistoryItemImage*>(&item);
    if (!item.IsIncoming() || !authored) {
        return nullptr;
    }
    auto author = list->FindBuddy(item.GetAuthorName());
    return author && author->IsInList() ? author : nullptr;
}

bool CHistoryDlg::IsHistoryProtected() const {
    const auto settings = m_client->GetSettings();
    // Without settings the history counts as unprotected here.
    return settings && settings->GetProtectHistory();
}

// A search with an empty filter matches every record: deleting all of them is never offered.
bool CHistoryDlg::CanDeleteAll() const {
    return !m_rows.empty() && (m_contact || !FilterText().empty());
}

// Called while the popup is opening, so the states follow the selection and the protection setting
// of that moment. Protection greys both delete commands but leaves marking available.
void CHistoryDlg::UpdateMenuState(HMENU menu) {
    const bool unprotected = !IsHistoryProtected();
    const bool selected = !SelectedRecords().empty();
    Enable(menu, kDeleteSelected, unprotected && selected);
    Enable(menu, kDeleteAll, unprotected && CanDeleteAll());
    Enable(menu, kMarkRead, selected);
    Enable(menu, kMarkUnread, selected);
}

void CHistoryDlg::PrepareMenu(HMENU menu) {
    // The talk-to command is inserted, not updated, so this must run once per loaded menu;
    // OnContextMenu loads a new one each time.
    if (const auto author = SelectedAuthor()) {
        // The name is escaped before it goes into the text, so a mnemonic in the text itself keeps
        // working.
        const std::wstring text = Replaced(m_texts.talkTo, L"%contact%", MenuLiteral(author->GetDisplayName()));
        InsertMenu(menu, 0, MF_BYPOSITION | MF_STRING, kTalkTo, text.c_str());
    }
    const conversation::SectionTexts texts(m_client, "history");
    for (const auto& [command, key] :
         {std::pair{kMarkRead, "mark_read"}, std::pair{kMarkUnread, "mark_unread"}, std::pair{kDeleteAll, "delete_all"},
          std::pair{kDeleteSelected, "delete_sel"}, std::pair{IDCANCEL, "close"}}) {
        // A missing text leaves the caption from the menu resource in place.
        if (const std::wstring text = texts.Text(key); !text.empty()) {
            SetItemText(menu, static_cast<UINT>(command), text);
        }
    }
}

void CHistoryDlg::OnContextMenu(int x, int y, bool fromMouse) {
    // The menu stays in m_menu after TrackSubMenu and is destroyed when the next one is opened.
    if (m_menu) {
        DestroyMenu(m_menu);
    }
    m_menu = LoadMenu(kMenu);
    const HMENU popup = m_menu ? GetSubMenu(m_menu, kHistoryPopup) : nullptr;
    if (!popup) {
        return;
    }
    PrepareMenu(popup);
    // x and y count only for the mouse; a menu opened from the keyboard gets its place from the
    // selected row.
    const POINT point = fromMouse ? POINT{x, y} : KeyboardMenuPoint();
    m_client->TrackSubMenu(m_menu, kHistoryPopup, m_hWnd, point);
}

// The middle of the selected row's icon, brought into view, or the list's top left without a selection.
POINT CHistoryDlg::KeyboardMenuPoint() {
    const HWND list = m_list.GetHwnd();
    POINT point{0, 0};
    if (const int row = SelectedRow(list); row >= 0) {
        // Scrolling comes before the rectangle is read, since it moves the row; the other way
        // round the point could lie outside the visible list.
        plat::SendMessage(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), 0);
        // LVM_GETITEMRECT reads the wanted part of the row from the left member and then
        // overwrites the rectangle with the result.
        RECT icon{LVIR_ICON, 0, 0, 0};
        plat::SendMessage(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&icon));
        point = {(icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2};
    }
    plat::ClientToScreen(list, &point);
    return point;
}

LRESULT CHistoryDlg::OnInitMenuPopup(UINT, WPARAM wParam, LPARAM, bool&) {
    UpdateMenuState(reinterpret_cast<HMENU>(wParam));
    return 0;
}

LRESULT CHistoryDlg::OnTalkTo(WORD, WORD, HWND, bool&) {
    if (const auto author = SelectedAuthor()) {
        m_client->BringToFront(author);
    }
    return 0;
}

// The store refuses while history is protected; the contacts' marks go only with records really deleted.
void CHistoryDlg::DeleteRecords(const HistoryItemList& records) {
    const auto history = History();
    if (!history || records.empty() || !history->DeleteItems(records)) {
        return;
    }
    if (const auto list = m_client->GetBuddyList()) {
        for (const auto& record : records) {
            // A record whose contact can't be found has no mark to take away and is skipped.
            if (const auto contact = list->FindByKey(record->GetContactId())) {
                list->RemoveHistoryMessageRef(contact, record->GetHistoryId());
            }
        }
    }
}

LRESULT CHistoryDlg::OnDeleteSelected(WORD, WORD, HWND, bool&) {
    const HistoryItemList selected = SelectedRecords();
    if (selected.empty()) {
        return 0;
    }
    DeleteRecords(selected);
    // Sent, not posted, so the rows are already reloaded when the selection is changed below.
    plat::SendMessage(m_hWnd, UM_RELOAD, 0, 0);
    LVITEM change;
    change.stateMask = LVIS_SELECTED;
    // Index -1 addresses all rows at once, and the mask limits the change to the selection,
    // leaving the focus alone.
    plat::SendMessage(m_list.GetHwnd(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&change));
    return 0;
}

LRESULT CHistoryDlg::OnDeleteAll(WORD, WORD, HWND, bool&) {
    const auto history = History();
    if (!history || !CanDeleteAll()) {
        return 0;
    }
    HistoryItemList records;
    // With the full history loaded, m_rows already holds the records, apart from the load-full
    // row, which isn't one. Otherwise they are read into a separate list, so that m_rows stays
    // untouched until the reload.
    if (m_fullHistory) {
        for (const auto& row : m_rows) {
            if (!IsLoadFullRow(row)) {
                records.push_back(row);
            }
        }
    } else {
        ReadRows(records, 0);
    }
    DeleteRecords(records);
    plat::SendMessage(m_hWnd, UM_RELOAD, 0, 0);
    ScrollToEnd();
    return 0;
}

LRESULT CHistoryDlg::OnMark(WORD, WORD id, HWND, bool&) {
    const auto history = History();
    if (!history) {
        return 0;
    }
    // One handler serves both commands: an id other than kMarkRead means unread.
    const bool read = id == kMarkRead;
    bool changed = false;
    for (const auto& record : SelectedRecords()) {
        // Records already in the wanted state are passed over, so marking read rows as read causes
        // no repaint.
        if (record->IsRead() == read) {
            continue;
        }
        history->SetItemRead(record, read);
        if (record->IsAudio() && record->IsIncoming()) {
            m_client->UpdateUnreadReference(record);
        }
        changed = true;
    }
    if (changed) {
        // No reload is needed: DrawTexts picks the bold or the normal font from IsRead each time
        // it paints.
        plat::InvalidateRect(m_list.GetHwnd(), nullptr, false);
        RepaintBand();
    }
    return 0;
}
