/*
 * Requests from outside come in through MainFrameViews, which answers at once whether there is
 * something to show and posts the showing itself to the UI thread with OnFrameUi. There CMainFrame
 * marks the history window active or inactive and lets UpdateActiveViewOnUi settle which view is
 * seen. m_history is shared between threads under m_windowsLock, and users work on a shared_ptr
 * copy, which keeps the object alive if CreateHistoryWindow replaces it meanwhile.
 */
#include "contacts/CItem.h"
#include "foundation/CUserSettingsWin32.h"
#include "history/CHistoryManager.h"
#include "platform/ui/Window.h"
#include "ui/conversation/history/CHistoryDlg.h"
#include "ui/kit/thread/UiThread.h"
#include "ui/shell/frame/CMainFrame.h"
#include "ui/shell/frame/MainFrameViews.h"

// The history window as the frame's view in place of the contacts window: it shows a contact's stored messages or
// those a search finds, until its view is closed.

std::shared_ptr<CHistoryDlg> CMainFrame::GetHistoryWindow() const {
    std::lock_guard lock(m_windowsLock);
    return m_history;
}

void CMainFrame::CreateHistoryWindow() {
    auto history = std::make_shared<CHistoryDlg>(CHistoryDlg::Services{this, nullptr, m_dispatcher.get()});
    if (history->Create(GetWindow()) == nullptr) {
        // A failed creation still replaces the old window, with null; ShowHistoryView then returns
        // without a change of view.
        history.reset();
    } else {
        history->Show(false);
        history->SetStyle(GetSettings()->GetContactsStyleCompact() ? 1 : 0);
    }
    std::shared_ptr<CHistoryDlg> old;
    {
        std::lock_guard lock(m_windowsLock);
        old = std::exchange(m_history, std::move(history));
    }
    // DestroyWindow runs handlers before it returns, so it waits until the lock is free; a handler
    // asking for GetHistoryWindow already gets the new one.
    if (old && plat::IsWindow(old->m_hWnd)) {
        old->DestroyWindow();
    }
}

void CMainFrame::ShowHistoryView(const std::shared_ptr<BUDDY_::CItem>& item, const std::wstring& search) {
    const auto history = GetHistoryWindow();
    if (!history) {
        return;
    }
    history->SetActive(true);
    history->ShowContact(item);
    // A search arrives with a null item: ShowContact(nullptr) runs first, then ShowSearch. With an
    // item the search text is ignored.
    if (!item) {
        history->ShowSearch(search);
    }
    UpdateActiveViewOnUi();
}

void CMainFrame::CloseHistoryViewOnUi() {
    if (const auto history = GetHistoryWindow()) {
        history->SetActive(false);
    }
    UpdateActiveViewOnUi();
}

// Something to show: the stored messages the history holds of the item, or, with the history off, its unread ones.
bool MainFrameViews::ShowHistory(const std::shared_ptr<BUDDY_::CItem>& item) {
    if (!item || !m_frame.IsSignedIn()) {
        return false;
    }
    const auto manager = m_frame.GetHistoryManager();
    // The && binds before the ?:, so a missing manager also falls back to the unread count.
    const bool shown = m_frame.GetSettings()->GetEnableHistory() && manager ? manager->HasMessages(item)
                                                                            : item->GetNewMessageCount() > 0;
    if (shown) {
        OnFrameUi([this, item] { m_frame.ShowHistoryView(item, {}); });
    }
    return shown;
}

bool MainFrameViews::ShowContactHistory(const std::wstring& text) {
    if (!m_frame.IsSignedIn() || !m_frame.GetSettings()->GetEnableHistory()) {
        return false;
    }
    OnFrameUi([this, text] { m_frame.ShowHistoryView(nullptr, text); });
    return true;
}

void MainFrameViews::CloseHistoryView() {
    OnFrameUi([this] { m_frame.CloseHistoryViewOnUi(); });
}

void MainFrameViews::OnFrameUi(std::function<void()> call) {
    // Without a window the call is dropped.
    if (const plat::HWND window = m_frame.GetWindow()) {
        m_frame.GetUiThread().PostFor(window, std::move(call));
    }
}
