/*
 * Opens, selects, closes and lists conversations and keeps them in line with contact changes. Tabs
 * and records share the contact key and are added and removed together. Selecting leads to
 * SwitchTo, which marks the messages left behind as read, makes the new record current and then
 * fills title, input box and page from it. Rendering a page fills m_shownUnread and MarkShownRead
 * empties it, while m_openAt carries an item from OpenConversationAtItem to the next BuildPage.
 */
#include "ui/conversation/chat/CTextingDialog.h"

#include <algorithm>

#include "client/CClient.h"
#include "contacts/CBuddyList.h"
#include "contacts/CItem.h"
#include "foundation/vocabulary/CaseFold.h"
#include "history/CHistoryItem.h"
#include "history/CHistoryManager.h"
#include "platform/toolkit/menu/Menu.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "ui/kit/tabs/CTabViewTabItem.h"
#include "ui/kit/thread/UiThread.h"

using namespace plat;

namespace {

constexpr int kListOffset = 10;

// Ordered by sort name when both have one, else by display name without case. That order is not transitive over a
// mix of contacts with and without sort names, which a sorting algorithm may not be given: each contact goes in
// before the first one it precedes.
std::vector<std::shared_ptr<BUDDY_::CItem>> InListOrder(const std::vector<std::shared_ptr<BUDDY_::CItem>>& contacts) {
    const auto precedes = [](const BUDDY_::CItem& a, const BUDDY_::CItem& b) {
        const std::string left = a.GetSortKey();
        const std::string right = b.GetSortKey();
        // An example of such a cycle: A has sort name "z" and display name "a", B has just the
        // display name "b", and C has sort name "m" and display name "c". A precedes B and B
        // precedes C by display name, yet C precedes A by sort name.
        if (!left.empty() && !right.empty()) {
            return left < right;
        }
        return CompareNoCase(a.GetDisplayName(), b.GetDisplayName()) < 0;
    };
    std::vector<std::shared_ptr<BUDDY_::CItem>> ordered;
    for (const auto& contact : contacts) {
        // A contact that precedes none of those placed goes to the end.
        const auto at = std::find_if(ordered.begin(), ordered.end(),
                                     [&](const auto& placed) { return precedes(*contact, *placed); });
        ordered.insert(at, contact);
    }
    return ordered;
}

}  // namespace

void CTextingDialog::OpenConversation(const std::shared_ptr<BUDDY_::CItem>& contact, bool activate) {
    if (!contact || !m_hWnd) {
        return;
    }
    const std::string key = contact->GetKey();
    const auto record = m_conversations.Find(key);
    if (!record) {
        // The window is shown with the conversation: one that none is current in would show an empty page.
        const bool none = m_conversations.CurrentKey().empty();
        // Added as unread; when the conversation is selected right after, SwitchTo clears the mark
        // again.
        AddConversation(contact, true);
        if (activate || none) {
            SelectConversation(key);
        }
    } else if (activate) {
        SelectConversation(key);
    } else if (!m_conversations.IsCurrent(key)) {
        MarkUnread(record);
    }
    m_tabs.UpdateLayout();
}

void CTextingDialog::ShowConversation(const std::shared_ptr<BUDDY_::CItem>& contact) {
    if (!contact || !m_hWnd) {
        return;
    }
    const std::string key = contact->GetKey();
    if (!m_conversations.Find(key)) {
        AddConversation(contact, false);
    }
    // A conversation that is already current is left alone, so its page is not rebuilt.
    if (!m_conversations.IsCurrent(key)) {
        SelectConversation(key);
    }
}

void CTextingDialog::OpenConversationAtItem(const std::shared_ptr<CHistoryItem>& item, bool flag) {
    // The item is stored at once, but the switch waits for the posted message. A second call
    // before then replaces the item; once the first message has built the page, the second finds
    // m_openAt empty and does nothing.
    m_openAt = item;
    PostMessage(UM_CHAT_OPEN_AT_ITEM, flag ? 1 : 0);
}

// The change goes to the UI thread with its own contact, so that two changes told at once are both handled.
void CTextingDialog::OnContactChanged(const std::shared_ptr<BUDDY_::CItem>& contact) {
    const HWND window = m_window;
    if (!window || !contact || !m_uiThread) {
        return;
    }
    // The weak reference keeps a waiting task from prolonging the dialog's life.
    m_uiThread->PostFor(window, [self = weak_from_this(), contact] {
        const auto dialog = self.lock();
        if (!dialog) {
            return;
        }
        const auto list = dialog->m_buddyList();
        const std::string key = contact->GetKey();
        // True when the list holds this very object under the key. For a contact removed or
        // replaced since, the record stays as it is and the tabs are redrawn.
        dialog->ApplyContactChange(key, list && list->FindByKey(key) == contact);
    });
}

std::shared_ptr<CTextingTabSettings> CTextingDialog::AddConversation(const std::shared_ptr<BUDDY_::CItem>& contact,
                                                                     bool unread) {
    auto record = m_conversations.Add(contact, unread);
    // A null contact gives no record, so the contact is not dereferenced below.
    if (record) {
        m_tabs.AddTab(record->key, contact->GetDisplayName(), contact->GetStatus());
    }
    return record;
}

void CTextingDialog::SelectConversation(const std::string& key) {
    m_tabs.SelectTab(key);
    // SwitchTo returns at once for the current key, so it does no harm if selecting the tab has
    // already led there.
    SwitchTo(key);
}

void CTextingDialog::SwitchTo(const std::string& key) {
    // Without this return, selecting the same tab again would reload the page and overwrite the
    // input box with the record's draft.
    if (m_conversations.IsCurrent(key)) {
        return;
    }
    // Must come before BuildPage, which fills the same map with the new conversation's items;
    // later, those would be marked read as well.
    MarkShownRead();
    m_conversations.MakeCurrent(key);
    auto record = m_conversations.Current();
    if (!record) {
        // The key was made current above, so the added record becomes current too and BuildPage
        // finds it. With no contact the record stays null, the input box is emptied and no page is
        // built.
        record = m_conversations.Add(FindContact(key), false);
    }
    if (record && record->unread) {
        record->unread = 0;
        RedrawTabs();
    }
    if (record) {
        SetWindowText(record->contact->GetDisplayName() + L" - conversations");
    }
    plat::SetWindowText(m_inputBox, record ? record->draft : std::wstring());
    UpdateButtons();
    BuildPage();
}

void CTextingDialog::MarkShownRead() {
    const auto history = m_historyManager();
    // Without a history the items stay in the map for a later call.
    if (m_shownUnread.empty() || !history) {
        return;
    }
    // Moved out first, so that the loop runs over a map nothing else can change, even if marking
    // an item leads back here. The clear is needed because a moved-from map has no promised
    // content.
    const auto shown = std::move(m_shownUnread);
    m_shownUnread.clear();
    for (const auto& [id, item] : shown) {
        history->SetItemRead(item, true);
    }
}

void CTextingDialog::RedrawTabs() {
    plat::InvalidateRect(m_tabs.GetTabCtrl().GetHwnd(), nullptr, false);
}

std::shared_ptr<BUDDY_::CItem> CTextingDialog::FindContact(const std::string& key) {
    const auto list = m_buddyList();
    return list && !key.empty() ? list->FindByKey(key) : nullptr;
}

LRESULT CTextingDialog::OnSelectConversation(UINT, WPARAM wParam, LPARAM, bool&) {
    // wParam holds the address of a zero-terminated key, so the sender must keep that text valid
    // until the message is handled.
    if (wParam) {
        SwitchTo(reinterpret_cast<const char*>(wParam));
    }
    return 0;
}

// The closed tab's conversation is forgotten, also as the current one; a tab left takes over.
LRESULT CTextingDialog::OnCloseConversation(UINT, WPARAM wParam, LPARAM, bool&) {
    // Copied, because Remove clears the current key that this may have come from.
    const std::string key = wParam ? reinterpret_cast<const char*>(wParam) : m_conversations.CurrentKey();
    const bool wasCurrent = m_conversations.IsCurrent(key);
    if (wasCurrent) {
        MarkShownRead();
    }
    // Read before the tab is removed, as its place decides which tab takes over.
    const int index = m_tabs.GetTabCtrl().FindItem(key);
    m_conversations.Remove(key);
    m_tabs.RemoveTab(key);
    const int left = m_tabs.GetTabCtrl().GetItemCount();
    if (wasCurrent && left > 0) {
        // The tab that moves into the gap is chosen, or the new last one. Closing the third of
        // three tabs gives index 2 with 2 left, clamped to 1; closing the first gives 0, the
        // former second.
        if (const CTabViewTabItem* next = m_tabs.GetTabCtrl().GetItem(std::clamp(index, 0, left - 1))) {
            SelectConversation(next->GetId());
        }
    }
    m_tabs.UpdateLayout();
    // The empty window is hidden, not destroyed, so it can be used again.
    if (m_conversations.IsEmpty()) {
        ShowWindow(SW_HIDE);
    }
    return 0;
}

LRESULT CTextingDialog::OnOpenAtItem(UINT, WPARAM, LPARAM, bool&) {
    if (!m_openAt) {
        return 0;
    }
    const std::string key = m_openAt->GetContactId();
    const auto contact = FindContact(key);
    if (!contact) {
        return 0;
    }
    if (m_conversations.Find(key) && m_conversations.IsCurrent(key)) {
        // SelectConversation would do nothing for the current key, so the page is rebuilt directly
        // to show the item.
        BuildPage();
        return 0;
    }
    if (!m_conversations.Find(key)) {
        AddConversation(contact, false);
    }
    // The switch ends in BuildPage, which takes the item from m_openAt.
    SelectConversation(key);
    m_tabs.UpdateLayout();
    return 0;
}

// A record holding a contact object the list no longer holds takes the list's, keeping what the user had.
void CTextingDialog::ApplyContactChange(const std::string& key, bool inList) {
    const auto record = m_conversations.Find(key);
    if (record && inList) {
        const auto listed = FindContact(key);
        if (listed && record->contact != listed) {
            // The copy carries over the key, draft and unread mark. Replace then also updates the
            // current pointer when this conversation is shown.
            auto fresh = std::make_shared<CTextingTabSettings>(*record);
            fresh->contact = listed;
            m_conversations.Replace(fresh);
            if (m_tabIcons) {
                m_tabIcons->OnContactChanged(key, listed);
            }
        }
    }
    // Done for each change, as a contact's look in the tabs may differ even when its object is the
    // same.
    RedrawTabs();
    if (m_conversations.IsCurrent(key)) {
        UpdateButtons();
    }
}

// No Part of the tab bar sends it; it is answered, so that a sender would not wait.
LRESULT CTextingDialog::OnTabBar(UINT, WPARAM, LPARAM, bool&) {
    ReplyMessage(0);
    return 0;
}

LRESULT CTextingDialog::OnConversationCommand(WORD, WORD, HWND, bool&) {
    const auto list = m_buddyList();
    if (!list) {
        return 0;
    }
    std::vector<std::shared_ptr<BUDDY_::CItem>> contacts;
    for (const auto& record : m_conversations.Records()) {
        // Looked up again by key, so a conversation whose contact has left the list does not
        // appear in the menu.
        if (auto contact = list->FindByKey(record->key)) {
            contacts.push_back(std::move(contact));
        }
    }
    // The menu's command ids are positions in this snapshot. It stays in the member for
    // OnConversationListPick, so a pick finds the contact it showed even if conversations change
    // meanwhile.
    m_listSnapshot = InListOrder(contacts);
    const std::size_t room = kLastListItem - kFirstListItem + 1;
    // Cut to the number of ids in the range, both ends included; further entries would run into
    // ids outside it.
    m_listSnapshot.resize(std::min(m_listSnapshot.size(), room));
    const HMENU menu = CreatePopupMenu();
    if (!menu) {
        return 0;
    }
    for (std::size_t n = 0; n < m_listSnapshot.size(); ++n) {
        AppendMenu(menu, MF_STRING, kFirstListItem + n, m_listSnapshot[n]->GetDisplayName().c_str());
    }
    RECT window{};
    GetWindowRect(&window);
    m_client->TrackPopupMenu(menu, m_hWnd, POINT{window.left + kListOffset, window.top + kListOffset});
    DestroyMenu(menu);
    return 0;
}

LRESULT CTextingDialog::OnConversationListPick(WORD, WORD id, HWND, bool&) {
    const std::size_t n = id - kFirstListItem;
    // Taken out of the member, so one menu serves one pick; a pick without a snapshot finds it
    // empty and the bound check below rejects it.
    const auto snapshot = std::move(m_listSnapshot);
    m_listSnapshot.clear();
    if (n < snapshot.size()) {
        SelectConversation(snapshot[n]->GetKey());
        m_tabs.UpdateLayout();
    }
    return 0;
}

conversation::ChatRenderContext CTextingDialog::RenderContext() {
    const CucooClock* clock = m_client->GetClock();
    // The dialog's own clock stands in when the client has none.
    return conversation::ChatRenderContext{clock ? *clock : m_ownClock, m_you, m_defaultLocationTitle, m_shownUnread,
                                           m_client->GetLog()};
}
