#include "client/CClient.h"
#include "contacts/CItem.h"
#include "platform/ui/WindowPos.h"
#include "ui/contacts/frame/CContactsHost.h"
#include "ui/conversation/alerts/CReceivedCallAlertDlg.h"
#include "ui/shell/frame/CMainFrame.h"

// The main window's hot keys: made for its window once the controller is ready, with the keys of the settings, and
// driving the contacts window's talk button.

void CMainFrame::InstallHotKeys() {
    m_hotKeys = std::make_unique<MainFrameHotKeys>(GetWindow(), HotKeyServices());
    m_hotKeys->InstallFromSettings();
}

MainFrameHotKeys::Services CMainFrame::HotKeyServices() {
    MainFrameHotKeys::Services services;
    services.client = this;
    services.talk = [this](MainFrameHotKeys::Talk action, bool onLock) {
        const auto contacts = GetContactsWindow();
        if (!contacts) {
            return;
        }
        if (action == MainFrameHotKeys::Talk::Press) {
            contacts->PressTalk(onLock, false);
        } else if (action == MainFrameHotKeys::Talk::Release) {
            contacts->ReleaseTalk(onLock, false);
        } else {
            contacts->ToggleTalk(onLock, false);
        }
    };
    services.selectedNames = [this] {
        std::vector<std::wstring> names;
        if (const auto contacts = GetContactsWindow()) {
            std::vector<CContactsHost::Item> items;
            contacts->GetSelectedItems(items);
            for (const auto& item : items) {
                names.push_back(item->GetName());
            }
        }
        return names;
    };
    services.selectCallAlertContact = [this] { SelectCallAlertContact(); };
    // The chat window is not the main window's yet: no conversation is current.
    services.activeChatContact = [] { return std::wstring(); };
    return services;
}

void CMainFrame::SelectCallAlertContact() {
    const plat::HWND alert = GetCallAlertWindow();
    if (alert == nullptr || !plat::IsWindowVisible(alert)) {
        return;
    }
    const auto contact = m_callAlert->AnswerCurrent();
    const auto contacts = GetContactsWindow();
    if (contact && contacts && GetSessionState() == SessionState::SignedIn) {
        contacts->SelectItem(contact, true, true, false, true);
    }
}
