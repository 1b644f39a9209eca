#include "ui/conversation/chat/CTextingDialog.h"

#include "client/CClient.h"
#include "contacts/CItem.h"
#include "foundation/CucooClock.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/CHistoryItem.h"
#include "history/CHistoryManager.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowStyles.h"
#include "ui/conversation/chat/ChatPage.h"
#include "ui/conversation/chat/MessageRendering.h"

using namespace plat;

void CTextingDialog::OpenConversation(const std::shared_ptr<BUDDY_::CItem>& contact, bool) {
    const auto record = m_conversations.Open(contact);
    if (!record) {
        return;
    }
    SetWindowText(contact->GetDisplayName() + L" - conversations");
    plat::SetWindowText(m_inputBox, record->draft);
    UpdateButtons();
    BuildPage();
}

conversation::ChatRenderContext CTextingDialog::RenderContext() {
    const CucooClock* clock = m_client->GetClock();
    return conversation::ChatRenderContext{clock ? *clock : m_ownClock, m_you, m_defaultLocationTitle, m_shownUnread,
                                           m_client->GetLog()};
}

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
    if (record->oldestLoaded) {
        history->GetContactPageBefore(record->key, older, conversation::kChatPageSize, *record->oldestLoaded);
    }
    const conversation::ChatItems items(older.begin(), older.end());
    if (!items.empty()) {
        record->oldestLoaded = items.front()->GetTime();
    }
    CallScript(conversation::ComposeOlder(items, RenderContext()));
    return 0;
}

LRESULT CTextingDialog::OnCloseConversation(UINT, WPARAM, LPARAM, bool&) {
    m_conversations.CloseCurrent();
    if (m_conversations.IsEmpty()) {
        ShowWindow(SW_HIDE);
    }
    return 0;
}

LRESULT CTextingDialog::OnReceipt(UINT, WPARAM wParam, LPARAM lParam, bool&) {
    const std::string id = lParam ? reinterpret_cast<const char*>(lParam) : "";
    ReplyMessage(0);
    const auto history = m_historyManager();
    const auto item = wParam != 0 && !id.empty() && history ? history->FindItem(id) : nullptr;
    // The page changes only a message it shows.
    if (item && !m_conversations.IsEmpty()) {
        CallScript(
            conversation::MakeScriptCall("setMsgReceipt", Utf8ToWide(id), conversation::GetStatusIconClass(*item)));
    }
    return 0;
}

LRESULT CTextingDialog::OnReadState(UINT, WPARAM wParam, LPARAM lParam, bool&) {
    const std::string id = lParam ? reinterpret_cast<const char*>(lParam) : "";
    ReplyMessage(0);
    if (conversation::IsPageSafeId(id)) {
        CallScript(conversation::MakeScriptCall("notifyReadStateChanged", Utf8ToWide(id), wParam ? L"1" : L"0"));
    }
    return 0;
}

// The conversations' tabs, the new and changed items of the history and the replays are not held by the window yet:
// what is sent is answered at once, so that no sender waits.
LRESULT CTextingDialog::OnConversationRow(UINT, WPARAM, LPARAM, bool&) {
    ReplyMessage(0);
    return 0;
}

LRESULT CTextingDialog::OnConversationCommand(WORD, WORD, HWND, bool&) {
    return 0;
}
