/*
 * Carries changes in the history over to the page by script calls, and to the tabs for
 * conversations that are not shown. A change to the current conversation is rendered by
 * MessageHtml and sent to the page; for another one, MarkUnread flags its tab or OpenIncoming may
 * open it. Two pieces of state keep the page consistent: m_pageIds holds ids already appended, and
 * the record's oldest loaded message marks where OnLoadOlder goes on.
 */
#include "ui/conversation/chat/CTextingDialog.h"

#include "client/CClient.h"
#include "contacts/CItem.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/CHistoryItem.h"
#include "history/CHistoryManager.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowStyles.h"
#include "ui/conversation/chat/ChatPage.h"
#include "ui/conversation/chat/MessageRendering.h"

// The history's changes as the page shows them: new and changed messages, receipts and read marks.

using namespace plat;

LRESULT CTextingDialog::OnReloadPage(UINT, WPARAM, LPARAM, bool&) {
    BuildPage();
    return 0;
}

// The messages before the oldest one shown go in after the page's link, which goes when there are none.
LRESULT CTextingDialog::OnLoadOlder(UINT, WPARAM, LPARAM, bool&) {
    const auto history = m_historyManager();
    const auto& record = m_conversations.Current();
    if (!history || !record || !record->contact) {
        return 0;
    }
    HistoryItemList older;
    // Without a mark nothing has been loaded yet, so there is nothing to page back from and the
    // list stays empty.
    if (record->oldestLoaded) {
        history->GetContactPageBefore(record->key, older, conversation::kChatPageSize, *record->oldestLoaded,
                                      record->oldestLoadedId);
    }
    const conversation::ChatItems items(older.begin(), older.end());
    if (!items.empty()) {
        // The front item is taken as the oldest of the page, and the next request goes on from
        // there. An empty page leaves the mark as it was.
        KeepOldestLoaded(*record, *items.front());
    }
    // Runs for an empty list too, since the page's link has to be updated then as well.
    CallScript(conversation::ComposeOlder(items, RenderContext()));
    return 0;
}

// The page asks for older messages before this one: its id tells it apart from the others of its second.
void CTextingDialog::KeepOldestLoaded(CTextingTabSettings& record, const CHistoryItem& oldest) {
    record.oldestLoaded = oldest.GetTime();
    record.oldestLoadedId = oldest.GetHistoryId();
}

// Renders a single message for both adding and replacing, so the two look alike for the same item.
std::wstring CTextingDialog::MessageHtml(const std::shared_ptr<CHistoryItem>& item) {
    std::wstring html;
    conversation::BuildMessageDiv(RenderContext(), html, item);
    return html;
}

void CTextingDialog::MarkUnread(const std::shared_ptr<CTextingTabSettings>& record) {
    // Accepts null, so callers may pass the result of a lookup directly. The tabs are redrawn only
    // on the first unread message, not on each later one.
    if (record && !record->unread) {
        record->unread = 1;
        RedrawTabs();
    }
}

void CTextingDialog::OnItemAdded(const std::shared_ptr<CHistoryItem>& item) {
    // Without a window there is no page or tab to update.
    if (!item || !m_hWnd) {
        return;
    }
    const std::string key = item->GetContactId();
    auto record = m_conversations.Find(key);
    if (m_conversations.IsCurrent(key)) {
        if (!record) {
            // The current key can be without a record; one is made now so that the oldest message
            // can be noted in it.
            record = AddConversation(FindContact(key), false);
        }
        // The first message in an empty conversation becomes the mark for older pages; later ones
        // are newer and leave it alone.
        if (record && !record->oldestLoaded) {
            KeepOldestLoaded(*record, *item);
        }
        // The insertion fails for an id that is already there, so a message reported twice is
        // appended once. The safety check comes first, which keeps unsafe ids out of the set.
        if (conversation::IsPageSafeId(item->GetHistoryId()) && m_pageIds.insert(item->GetHistoryId()).second) {
            CallScript(
                conversation::MakeScriptCall("appendNewMsg", Utf8ToWide(item->GetHistoryId()), MessageHtml(item)));
        }
    } else if (!record) {
        OpenIncoming(item);
    } else {
        MarkUnread(record);
    }
}

// A text received from a contact without a conversation opens one when the user asked for it.
void CTextingDialog::OpenIncoming(const std::shared_ptr<CHistoryItem>& item) {
    if (!item->IsIncoming() || !item->IsText() || !m_settings->GetOpenConversations()) {
        return;
    }
    const std::string key = item->GetContactId();
    if (!AddConversation(FindContact(key), true)) {
        return;
    }
    // The new conversation is selected only if none is current or it is the only one, so a message
    // from someone else doesn't take the user away from the conversation being read.
    if (m_conversations.CurrentKey().empty() || m_conversations.Count() == 1) {
        SelectConversation(key);
        m_tabs.UpdateLayout();
    }
    ShowWindow(SW_SHOW);
}

void CTextingDialog::OnItemUpdated(const std::shared_ptr<CHistoryItem>& item) {
    // Only audio items are redrawn here; updates of other kinds are ignored.
    if (!item || !item->IsAudio() || !m_hWnd) {
        return;
    }
    const std::string key = item->GetContactId();
    if (m_conversations.IsCurrent(key)) {
        if (conversation::IsPageSafeId(item->GetHistoryId())) {
            CallScript(conversation::MakeScriptCall("recreateExistingMessage", Utf8ToWide(item->GetHistoryId()),
                                                    MessageHtml(item)));
        }
    } else {
        MarkUnread(m_conversations.Find(key));
    }
}

// The store tells the message by its server id: the page knows it by its history id.
void CTextingDialog::OnDeliveryStatus(const std::string& serverId, bool incoming, std::uint32_t status) {
    const auto history = m_historyManager();
    // A status of 0 changes nothing on the page.
    if (status == 0 || serverId.empty() || !history || !m_conversations.Current()) {
        return;
    }
    // The search covers just the current conversation, since the page shows no other. The icon
    // then comes from the item found, not from the status passed in.
    const auto item = history->FindByServerId(m_conversations.CurrentKey(), serverId, incoming);
    if (item && conversation::IsPageSafeId(item->GetHistoryId())) {
        CallScript(conversation::MakeScriptCall("setMsgReceipt", Utf8ToWide(item->GetHistoryId()),
                                                conversation::GetStatusIconClass(*item)));
    }
}

void CTextingDialog::OnReadStateChanged(const std::shared_ptr<CHistoryItem>& item, bool read) {
    if (item && m_conversations.IsCurrent(item->GetContactId()) && conversation::IsPageSafeId(item->GetHistoryId())) {
        // Sends the state that came with the notification and doesn't ask the item again, so that
        // successive changes reach the page one by one.
        CallScript(conversation::MakeScriptCall("notifyReadStateChanged", Utf8ToWide(item->GetHistoryId()),
                                                read ? L"1" : L"0"));
    }
}
