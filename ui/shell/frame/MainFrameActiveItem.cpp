#include <vector>

#include "contacts/CItem.h"
#include "ui/contacts/frame/CContactsHost.h"
#include "ui/conversation/history/CHistoryDlg.h"
#include "ui/shell/frame/CMainFrame.h"
#include "ui/shell/frame/MainFrameViews.h"

// The item the user has before them: selected in the contacts window, or shown by the history window, whichever is
// the frame's view. The network's threads read it from a copy the UI thread keeps, never from the windows.

namespace {

std::shared_ptr<BUDDY_::CItem> FirstSelected(CContactsHost& contacts) {
    std::vector<std::shared_ptr<BUDDY_::CItem>> selected;
    contacts.GetSelectedItems(selected);
    return selected.empty() ? nullptr : selected.front();
}

}  // namespace

bool CMainFrame::BringToFront(const std::shared_ptr<BUDDY_::CItem>& item) {
    if (GetWindow() == nullptr) {
        return false;
    }
    OnUiThread("front", [this, item] { item ? BringToFrontOn(item) : BringToFront(); });
    return true;
}

// The history gives way to the contacts window, whose search is emptied unless the item is the one selected (the
// search may hide it), and the item is selected there, in view and with the focus.
void CMainFrame::BringToFrontOn(const std::shared_ptr<BUDDY_::CItem>& item) {
    BringToFront();
    if (const auto history = GetHistoryWindow()) {
        history->StopPlayback();
    }
    CloseHistoryViewOnUi();
    const auto contacts = GetContactsWindow();
    if (!contacts) {
        return;
    }
    const auto current = FirstSelected(*contacts);
    if (!current || current->GetName() != item->GetName()) {
        contacts->ClearSearch();
    }
    contacts->SelectItem(item, true, true, true, false);
    // The selection is made by a message the list posts itself; the copy need not wait for it.
    if (GetFrameView() == shell::FrameView::Contacts) {
        std::lock_guard lock(m_activeItemLock);
        m_activeItem = item;
    }
}

void CMainFrame::KeepActiveItem() {
    std::shared_ptr<BUDDY_::CItem> item;
    const shell::FrameView view = GetFrameView();
    if (const auto contacts = GetContactsWindow(); contacts && view == shell::FrameView::Contacts) {
        item = FirstSelected(*contacts);
    } else if (const auto history = GetHistoryWindow(); history && view == shell::FrameView::History) {
        item = history->GetContact();
    }
    std::lock_guard lock(m_activeItemLock);
    m_activeItem = item;
}

std::shared_ptr<BUDDY_::CItem> CMainFrame::ActiveItemCopy() const {
    std::lock_guard lock(m_activeItemLock);
    return m_activeItem.lock();
}

bool MainFrameViews::ActivateContact(const std::shared_ptr<BUDDY_::CItem>& item) {
    return item && m_frame.BringToFront(item);
}

std::shared_ptr<BUDDY_::CItem> MainFrameViews::GetActiveItem() {
    return m_frame.ActiveItemCopy();
}
