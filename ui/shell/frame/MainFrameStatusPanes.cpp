/*
 * Feeds the status bar's panes with the waiting notifications, the connection quality, the
 * history's maintenance and whether signing in is possible. The calls end in the frame's
 * StatusPanes object, which shows or hides the pane. Only the sign-in pane goes through a post to
 * the UI thread, since its value is read from the sign-in panel.
 */
#include "contacts/CNotificationMng.h"
#include "ui/conversation/alerts/SectionTexts.h"
#include "ui/dialogs/login/CLoginDlg.h"
#include "ui/kit/thread/UiThread.h"
#include "ui/shell/frame/CMainFrame.h"
#include "ui/shell/frame/MainFrameViews.h"
#include "ui/shell/frame/StatusPaneTexts.h"
#include "ui/shell/frame/StatusPanes.h"

// The status bar's report panes as the controller reports to them, from any thread.

void CMainFrame::UpdateNotificationCount() {
    const auto notices = GetNotifications();
    const std::size_t count = notices ? notices->GetCount() : 0;
    // The top type is read only for a nonzero count, which also proves that notices is not null;
    // with none waiting, frame 0 goes along unused.
    m_statusPanes.ShowNotifications(count, count > 0 ? static_cast<int>(notices->GetTopType()) : 0);
    if (!IsSignedIn()) {
        m_statusPanes.HideMaintenance();
    }
}

void MainFrameViews::SetConnectionPane(int level, const std::wstring& text) {
    m_frame.GetStatusPanes().ShowConnection(level, text);
}

void MainFrameViews::OnStorageMaintenanceProgress(bool running, int /*ignored*/, const std::string& key) {
    if (!running || m_frame.GetSessionState() == SessionState::SignedOut) {
        m_frame.GetStatusPanes().HideMaintenance();
        return;
    }
    // An empty localised text lets MaintenanceText fall back to its built-in one; a key unknown to
    // both gives an empty text, which hides the pane.
    const std::wstring localised = conversation::SectionTexts(&m_frame, "storage_failure").Text(key);
    m_frame.GetStatusPanes().ShowMaintenance(shell::MaintenanceText(key, localised));
}

// While signed out the status pane signs in: it is enabled exactly when the sign-in panel could.
void MainFrameViews::OnSignInDialogChanged(int /*ignored*/) {
    const plat::HWND window = m_frame.GetWindow();
    if (window == nullptr) {
        return;
    }
    m_frame.GetUiThread().PostFor(window, "sign-in pane", [this] {
        const auto panel = m_frame.GetSignInPanel();
        // Panel and session state are read when the posted call runs, not when it was posted, so a
        // sign-in begun in between leaves the pane alone.
        if (panel && m_frame.GetSessionState() == SessionState::SignedOut) {
            m_frame.GetStatusPanes().EnableStatus(panel->CanSignIn());
        }
    });
}
