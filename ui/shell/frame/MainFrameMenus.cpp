#include "contacts/CNotificationMng.h"
#include "foundation/OpenUrl.h"
#include "net/CAutoUpdate.h"
#include "platform/toolkit/dialog/Dialog.h"
#include "platform/toolkit/menu/Menu.h"
#include "platform/ui/Activation.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"
#include "ui/dialogs/login/CLoginDlg.h"
#include "ui/dialogs/notices/CMicProblemDlg.h"
#include "ui/dialogs/notices/CUpdateAvailableDlg.h"
#include "ui/dialogs/report/CSendLogFailedDlg.h"
#include "ui/shell/frame/CMainFrame.h"
#include "ui/shell/menus/NotificationsMenu.h"
#include "ui/shell/tray/TrayMenu.h"

namespace {

// The brand's link to the help on audio devices.
constexpr int kAudioHelpLink = 2;

}  // namespace

// The popups the main window opens itself: the tray's, and the status choice of the status bar's status pane, whose
// commands come back to the window as WM_COMMAND; the pending notices of the notifications pane, whose choice comes
// back by its position as WM_MENUCOMMAND.

void CMainFrame::ShowTrayMenu(int x, int y) {
    const plat::HWND root = plat::GetAncestor(GetWindow(), plat::GA_ROOT);
    plat::SetForegroundWindow(root);
    const plat::HMENU menu = shell::LoadTrayMenu(*this);
    if (const plat::HMENU popup = menu ? plat::GetSubMenu(menu, shell::kTrayPopup) : nullptr) {
        const auto panel = GetSignInPanel();
        shell::TrayMenuState state;
        state.windowVisible = plat::IsWindowVisible(root);
        state.windowReady = plat::IsWindow(root);
        state.gateway = IsGatewayMode();
        state.signedIn = GetSessionState() == SessionState::SignedIn;
        state.canSignIn = GetSessionState() == SessionState::SignedOut && panel && panel->CanSignIn();
        shell::PrepareTrayPopup(popup, state);
        plat::TrackPopupMenuEx(popup, plat::TPM_RIGHTALIGN | plat::TPM_BOTTOMALIGN, x, y, GetWindow(), nullptr);
        // The desktop's focus moves on from the popup only once the window has had a message after it.
        plat::PostMessage(GetWindow(), plat::WM_NULL, 0, 0);
        plat::SetForegroundWindow(root);
    }
    if (menu) {
        plat::DestroyMenu(menu);
    }
}

void CMainFrame::ShowStatusMenu(int x, int y, const plat::RECT& pane) {
    const plat::HMENU menu = shell::LoadTrayMenu(*this);
    const plat::HMENU tray = menu ? plat::GetSubMenu(menu, shell::kTrayPopup) : nullptr;
    if (const plat::HMENU popup = tray ? plat::GetSubMenu(tray, shell::kStatusPopup) : nullptr) {
        shell::PrepareStatusPopup(popup, IsGatewayMode());
        plat::TPMPARAMS params;
        params.rcExclude = pane;
        plat::TrackPopupMenuEx(popup, plat::TPM_LEFTALIGN, x, y, GetWindow(), &params);
    }
    if (menu) {
        plat::DestroyMenu(menu);
    }
}

void CMainFrame::ShowNotificationsMenu(int x, int y, const plat::RECT& pane) {
    const auto notices = GetNotifications();
    if (!notices || notices->GetCount() == 0) {
        return;
    }
    plat::SendMessage(GetWindow(), plat::WM_CANCELMODE, 0, 0);
    const auto updater = GetAutoUpdate();
    m_noticeItems = shell::NotificationItems(*this, *notices, updater && updater->VerifyInstaller());
    if (const plat::HMENU popup = shell::CreateNotificationsPopup(m_noticeItems)) {
        plat::TPMPARAMS params;
        params.rcExclude = pane;
        plat::TrackPopupMenuEx(popup, plat::TPM_RIGHTALIGN, x, y, GetWindow(), &params);
        plat::DestroyMenu(popup);
    }
}

void CMainFrame::OnMenuCommand(std::size_t position) {
    const auto notices = GetNotifications();
    const auto notice =
        notices && position < m_noticeItems.size() ? notices->FindById(m_noticeItems[position].id) : nullptr;
    if (!notice) {
        return;
    }
    if (notice->GetType() == NOTIFICATIONS::CNotification::kMicError) {
        OnMicrophoneNotice();
    } else if (notice->GetType() == NOTIFICATIONS::CNotification::kProblemReportAnswer) {
        OnFailedReportNotice(*notices, notice);
    } else if (notice->GetType() == NOTIFICATIONS::CNotification::kUpdate) {
        if (const auto updater = GetAutoUpdate()) {
            OnUpdateNotice(*notices, notice, *updater);
        }
    }
}

// The update's notice stays while the user puts the question off (Cancel); every other answer takes it away.
void CMainFrame::OnUpdateNotice(NOTIFICATIONS::CNotificationMng& notices,
                                const std::shared_ptr<NOTIFICATIONS::CNotification>& notice, CAutoUpdate& updater) {
    CUpdateAvailableDlg dialog(this, GetWindow(), notice->GetText(), updater.VerifyInstaller());
    const plat::INT_PTR choice = dialog.DoModal(ModalOwner());
    if (choice == plat::IDCANCEL) {
        return;
    }
    if (choice == plat::IDOK) {
        updater.RunInstaller(true);
    } else if (choice == CUpdateAvailableDlg::kSkip) {
        updater.SkipOfferedVersion();
    }
    notices.Remove(notice);
    UpdateNotificationCount();
}

// The settings open through the one options window, so that its hot keys are registered once.
void CMainFrame::OnMicrophoneNotice() {
    const plat::INT_PTR choice = CMicProblemDlg(this, GetWindow()).DoModal(ModalOwner());
    if (choice == CMicProblemDlg::kHelp) {
        OpenUrl(GetBrandLink(kAudioHelpLink));
    } else if (choice == CMicProblemDlg::kSettings) {
        ShowOptionsDialog(ModalOwner());
    }
}

// The failed report's notice goes once its dialog has been shown; OK there sends the saved report again.
void CMainFrame::OnFailedReportNotice(NOTIFICATIONS::CNotificationMng& notices,
                                      const std::shared_ptr<NOTIFICATIONS::CNotification>& notice) {
    CSendLogFailedDlg dialog(this, GetWindow(), notice->GetText());
    if (dialog.DoModal(ModalOwner()) == plat::IDOK) {
        ResendProblemReport(notice->GetText());
    }
    notices.Remove(notice);
    UpdateNotificationCount();
}
