/*
 * Brings the contacts, history, chat and options windows up to date after a reported change. For a
 * changed conversation or item, ViewFactsOf gathers where it is shown, a separate function turns
 * those facts into actions, and ApplyViewActions carries them out; lighter updates just tell the
 * windows to repaint. The MainFrameViews methods hand this work to the UI thread in lambdas that
 * hold the item by shared pointer, so it is still there when they run.
 */
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CBuddyListSnapshot.h"
#include "contacts/CItem.h"
#include "history/CHistoryItem.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Window.h"
#include "ui/contacts/frame/CContactsHost.h"
#include "ui/conversation/chat/CTextingDialog.h"
#include "ui/conversation/history/CHistoryDlg.h"
#include "ui/conversation/images/CSharedImageDlg.h"
#include "ui/dialogs/options/CAdvancedOptDlg.h"
#include "ui/kit/thread/UiThread.h"
#include "ui/shell/frame/CMainFrame.h"
#include "ui/shell/frame/MainFrameViews.h"

// What the views of the main window do when the controller reports contacts, conversations and items changed: each
// reaches the windows on the UI thread, where the lists and the chat window live.

namespace {

// Two distinct objects with equal keys count as the same item. A null matches nothing, not even
// another null.
bool SameItem(const std::shared_ptr<BUDDY_::CItem>& a, const std::shared_ptr<BUDDY_::CItem>& b) {
    return a && b && (a == b || a->GetKey() == b->GetKey());
}

}  // namespace

shell::FrameView CMainFrame::GetFrameView() {
    // Asked before the lock is taken, so m_windowsLock covers only the comparisons below.
    CClientDialog* active = ActiveDialog();
    std::lock_guard lock(m_windowsLock);
    // The null test matters: with no active dialog and no history window both pointers would be
    // null and compare equal, and the frame would wrongly report the history view.
    if (active != nullptr && active == m_history.get()) {
        return shell::FrameView::History;
    }
    if (active != nullptr && active == m_contacts.get()) {
        return shell::FrameView::Contacts;
    }
    // Also the answer when no dialog is active.
    return shell::FrameView::SignIn;
}

// The item must not be null, as its key is read without a test; the callers here return early on
// null.
shell::ViewFacts CMainFrame::ViewFactsOf(const std::shared_ptr<BUDDY_::CItem>& item) {
    shell::ViewFacts facts;
    facts.view = GetFrameView();
    const auto list = GetBuddyList();
    // A removed item stays reachable by its key for a while, outside the list.
    const auto held = std::dynamic_pointer_cast<BUDDY_::CBuddy>(list ? list->FindByKey(item->GetKey()) : nullptr);
    // The cast yields null for an unknown key and for an item that is not a CBuddy, so both count
    // as not listed.
    facts.listed = held && held->IsInList();
    if (const auto contacts = GetContactsWindow()) {
        const auto& snapshot = contacts->GetContactsSnapshotRef();
        facts.shownInContacts = snapshot && snapshot->IndexOf(item) >= 0;
    }
    if (const auto history = GetHistoryWindow()) {
        facts.shownInHistory = SameItem(history->GetContact(), item);
    }
    return facts;
}

// Pages that show contacts (the hot keys' favourites, the gateway's channels) read them again as they are drawn.
void CMainFrame::RefreshOptionPages() {
    std::shared_ptr<NAdvOpt::CAdvancedOptDlg> options;
    {
        // The lock is held just long enough to copy the pointer; the copy keeps the dialog object
        // alive while its pages are walked.
        std::lock_guard lock(m_windowsLock);
        options = m_options;
    }
    if (!options || !plat::IsWindow(options->m_hWnd)) {
        return;
    }
    for (const auto& [id, page] : options->Pages()) {
        if (page && plat::IsWindow(page->m_hWnd)) {
            plat::InvalidateRect(page->m_hWnd, nullptr, true);
        }
    }
}

// When both history flags are set, the rows are reloaded first and the refresh then works on the
// new rows.
void CMainFrame::ApplyViewActions(const shell::ViewActions& actions) {
    if (const auto contacts = GetContactsWindow(); contacts && actions.rebuildContacts) {
        contacts->Refresh();
    }
    const auto history = GetHistoryWindow();
    if (history && actions.refilterHistory) {
        history->ReloadRows();
    }
    if (history && actions.refreshHistory) {
        history->Refresh();
    }
}

void CMainFrame::SetContactsManager(bool manager) {
    // Kept in the frame as well, so the value is recorded even while there is no contacts window.
    m_contactsManager = manager;
    if (const auto contacts = GetContactsWindow()) {
        contacts->SetManager(manager);
    }
}

void MainFrameViews::SetContactsManager(bool manager) {
    OnFrameUi([this, manager] { m_frame.SetContactsManager(manager); });
}

void MainFrameViews::RefreshContactViews() {
    const plat::HWND window = m_frame.GetWindow();
    if (window == nullptr) {
        return;
    }
    m_frame.GetUiThread().PostFor(window, "contacts", [this] {
        m_frame.RefreshOptionPages();
        if (const auto contacts = m_frame.GetContactsWindow()) {
            contacts->Refresh();
            contacts->Redraw();
        }
    });
}

void MainFrameViews::OnConversationChanged(const std::shared_ptr<BUDDY_::CItem>& conversation, bool refreshAll) {
    // Comes before the null test, so a call without a conversation can still refresh all the
    // contact views.
    if (refreshAll) {
        RefreshContactViews();
    }
    if (!conversation) {
        return;
    }
    // The facts are gathered inside the lambda, so they describe the windows as they are when it
    // runs, not when the change was reported.
    OnFrameUi([this, conversation] {
        m_frame.ApplyViewActions(shell::ConversationChangeActions(m_frame.ViewFactsOf(conversation)));
    });
}

void MainFrameViews::OnItemChanged(const std::shared_ptr<BUDDY_::CItem>& item, bool refreshAll) {
    if (refreshAll) {
        RefreshContactViews();
    }
    if (!item) {
        return;
    }
    OnFrameUi([this, item] {
        m_frame.ApplyViewActions(shell::ItemChangeActions(m_frame.ViewFactsOf(item)));
        if (const auto chat = m_frame.GetChatWindow()) {
            chat->OnContactChanged(item);
        }
    });
}

// Without an item every row is drawn again.
void MainFrameViews::OnContactUpdated(const std::shared_ptr<BUDDY_::CItem>& item) {
    OnFrameUi([this, item] {
        const auto contacts = m_frame.GetContactsWindow();
        const auto history = m_frame.GetHistoryWindow();
        // The contacts and history windows are touched only while signed in; the pending viewer
        // and the chat window below are told in any session state, but only about a given item.
        if (m_frame.IsSignedIn() && contacts) {
            item ? contacts->OnItemChanged(item, 1) : contacts->RepaintAll();
        }
        if (m_frame.IsSignedIn() && history && plat::IsWindowVisible(history->m_hWnd)) {
            history->Invalidate();
        }
        if (const auto viewer = m_frame.GetPendingViewer(); viewer && item) {
            viewer->OnContactChanged(item);
        }
        if (const auto chat = m_frame.GetChatWindow(); chat && item) {
            chat->OnContactChanged(item);
        }
    });
}

void MainFrameViews::RefreshContact(const std::shared_ptr<BUDDY_::CItem>& item) {
    if (!item) {
        return;
    }
    // Unlike OnContactUpdated, this doesn't test the session, leaves the chat window and the
    // viewer alone, and asks that the history be active rather than merely visible.
    OnFrameUi([this, item] {
        if (const auto contacts = m_frame.GetContactsWindow()) {
            contacts->OnItemChanged(item, 1);
        }
        if (const auto history = m_frame.GetHistoryWindow(); history && history->IsActive()) {
            history->Invalidate();
        }
    });
}

void MainFrameViews::SelectChatContact(const std::shared_ptr<CHistoryItem>& item, bool activate) {
    OnFrameUi([this, item, activate] { m_frame.SelectInChat(item, activate); });
}
