/*
 * Runs the main window's commands: OnCommand finds the id in a table and calls the member function
 * stored there, passing the id on so that one handler can serve several commands. The table holds
 * no conditions, so a handler that depends on the session tests its state itself. Choosing a
 * status while signed out leads back into this file's sign-in command by way of a posted message.
 */
#include <algorithm>
#include <map>
#include <string>

#include "contacts/CSoloManager.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/OpenUrl.h"
#include "foundation/PostMessageRetry.h"
#include "platform/input/VirtualKeys.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "ui/contacts/adhoc/CWizardCreateAdhoc.h"
#include "ui/contacts/frame/CContactsHost.h"
#include "ui/dialogs/about/CAboutDlg.h"
#include "ui/dialogs/login/CLoginDlg.h"
#include "ui/dialogs/report/CReportDlg.h"
#include "ui/dialogs/wizards/CWizardPasswordChange.h"
#include "ui/shell/frame/CMainFrame.h"
#include "ui/shell/frame/MainFrameCommandIds.h"

// The main window's commands, from its menus, its accelerators and the tray's; each acts only in the session states
// its table row names and does nothing in others.

using namespace shell;

namespace {

constexpr unsigned kSignInRetryBudget = 300;

}  // namespace

bool CMainFrame::OnCommand(plat::WORD id) {
    // Built on the first call and reused after that. A new command needs a row here, or OnCommand
    // won't reach its handler.
    static const std::map<plat::WORD, void (CMainFrame::*)(plat::WORD)> kHandlers = {
        {kCommandSignIn, &CMainFrame::OnSignIn},
        {kCommandSignOut, &CMainFrame::OnSignOut},
        {kCommandStatusOffline, &CMainFrame::OnSignOut},
        {kCommandHistory, &CMainFrame::OnHistory},
        {kCommandToggleSearchTool, &CMainFrame::OnSearchTool},
        {kCommandShowSearchTool, &CMainFrame::OnSearchTool},
        {kCommandHideSearchTool, &CMainFrame::OnSearchTool},
        {kCommandNormalContactList, &CMainFrame::OnContactListStyle},
        {kCommandCompactContactList, &CMainFrame::OnContactListStyle},
        {kCommandChangeStatusMessage, &CMainFrame::OnChangeStatusMessage},
        {kCommandChangePassword, &CMainFrame::OnChangePassword},
        {kCommandCreateAdHoc, &CMainFrame::OnCreateAdHoc},
        {kCommandOptions, &CMainFrame::OnOptions},
        {kCommandExportOptions, &CMainFrame::OnExportImportOptions},
        {kCommandImportOptions, &CMainFrame::OnExportImportOptions},
        {kCommandHelp, &CMainFrame::OnHelp},
        {kCommandReportProblem, &CMainFrame::OnReportProblem},
        {kCommandAbout, &CMainFrame::OnAbout},
        {kCommandStatusAvailable, &CMainFrame::OnStatus},
        {kCommandStatusBusy, &CMainFrame::OnStatus},
        {kCommandStatusAway, &CMainFrame::OnStatus},
        {kCommandStatusHeadphones, &CMainFrame::OnStatus},
        {kCommandShowMainWindow, &CMainFrame::OnShowHideMainWindow},
        {kCommandHideMainWindow, &CMainFrame::OnShowHideMainWindow},
        {kCommandShow, &CMainFrame::OnShowCommand},
        {kCommandMixtureMode, &CMainFrame::OnPlaybackMode},
        {kCommandSequentialMode, &CMainFrame::OnPlaybackMode},
    };
    const auto it = kHandlers.find(id);
    if (it == kHandlers.end()) {
        return false;
    }
    (this->*(it->second))(id);
    // True means that a handler ran, not that it did anything: a sign-out command outside a
    // signed-in session also ends here.
    return true;
}

void CMainFrame::OnSignIn(plat::WORD) {
    const auto panel = GetSignInPanel();
    if (GetSessionState() != SessionState::SignedOut || !panel) {
        return;
    }
    // Both texts are copied out of the panel before PrepareSignIn runs, so nothing that happens to
    // the panel from there on changes what is sent.
    const std::wstring userName = panel->GetUserName();
    std::wstring password = panel->GetPasswordDigest();
    PrepareSignIn();
    SignIn(userName, password);
    // This has to stay behind SignIn, which is given this very string.
    std::fill(password.begin(), password.end(), L'\0');
}

void CMainFrame::OnSignOut(plat::WORD) {
    // The offline status command arrives here too, so choosing offline in any state but SignedIn
    // has no effect.
    if (GetSessionState() == SessionState::SignedIn) {
        SignOut();
    }
}

// Every stored message: the history without a contact and with an empty filter.
void CMainFrame::OnHistory(plat::WORD) {
    ShowContactHistory(std::wstring());
}

void CMainFrame::OnSearchTool(plat::WORD id) {
    const auto contacts = GetContactsWindow();
    if (GetSessionState() != SessionState::SignedIn || IsGatewayMode() || !contacts) {
        return;
    }
    // A toggle asks the window for its present state, so a visible bar gives false. Of the other
    // two ids, only the show command gives true.
    const bool show = id == kCommandToggleSearchTool ? !contacts->IsSearchBarVisible() : id == kCommandShowSearchTool;
    contacts->ShowSearchBar(show);
    GetSettings()->SetSearchBar(show);
}

void CMainFrame::OnContactListStyle(plat::WORD id) {
    const bool compact = id == kCommandCompactContactList;
    // The choice is stored even when there is no contacts window to apply it to.
    GetSettings()->SetContactsStyleCompact(compact);
    if (const auto contacts = GetContactsWindow()) {
        contacts->SetCompactStyle(compact);
    }
}

void CMainFrame::OnChangeStatusMessage(plat::WORD) {
    EditStatusMessage();
}

void CMainFrame::OnChangePassword(plat::WORD) {
    ChangePassword(GetWindow());
}

// The service has the new password once the wizard succeeded: the session signs in again with it, and a session that
// ended meanwhile leaves it to the sign-in panel.
void CMainFrame::ChangePassword(plat::HWND parent) {
    if (GetSessionState() != SessionState::SignedIn) {
        return;
    }
    // Without a parent the wizard is owned by whichever window is in the foreground at that
    // moment.
    WIZARDS::CWizardPasswordChange wizard(this, parent ? parent : plat::GetForegroundWindow(), GetWindow());
    if (!wizard.Run()) {
        return;
    }
    const std::wstring password = wizard.GetNewPassword();
    const auto settings = GetSettings();
    // The state is read a second time because it can change while the wizard is open. Every state
    // other than SignedOut takes the password through SetAccountPassword.
    if (GetSessionState() == SessionState::SignedOut) {
        if (const auto panel = GetSignInPanel()) {
            panel->SetCredentials(panel->GetUserName(), password, settings->GetUserlist());
        }
    } else {
        SetAccountPassword(password);
    }
    // Reached on both branches, so the stored password follows the new one whether or not the
    // session survived the wizard. A wizard that didn't succeed has already returned above and
    // leaves the old one in place.
    settings->SetPassword(password);
}

void CMainFrame::OnCreateAdHoc(plat::WORD) {
    if (GetSessionState() == SessionState::SignedIn) {
        WIZARDS::RunAdHocWizard(this, nullptr, ModalOwner());
    }
}

// The user's description goes out with the logs once the dialog ends with OK, also when it is empty.
void CMainFrame::OnReportProblem(plat::WORD) {
    CReportDlg dialog(this, GetWindow());
    if (dialog.DoModal(GetWindow()) == plat::IDOK) {
        SendProblemReport(dialog.GetDescription(), true);
    }
}

void CMainFrame::OnOptions(plat::WORD) {
    ShowOptionsDialog(GetWindow());
}

void CMainFrame::OnHelp(plat::WORD) {
    OpenUrl(GetBrandLink(1));
}

// With Ctrl held the box stays shut: WM_APP goes to the window, which has no use for it.
void CMainFrame::OnAbout(plat::WORD) {
    if ((plat::GetKeyState(plat::VK_CONTROL) & plat::kKeyDown) != 0) {
        plat::PostMessage(GetWindow(), plat::WM_APP, 0, 0);
        return;
    }
    CAboutDlg about(this, GetWindow());
    about.DoModal(GetWindow());
}

// The table sends only the four status ids here, so StatusOfCommand's 0 doesn't occur: 32784, for
// example, sets status 3 as the user's own choice.
void CMainFrame::OnStatus(plat::WORD id) {
    SetOwnStatus(StatusOfCommand(id), true);
}

void CMainFrame::SetOwnStatus(int status, bool byUser) {
    // The shared pointer is copied, which keeps the manager alive for the rest of the call.
    const std::shared_ptr<CSoloManager> solo = *GetSoloManagerRef();
    // Only a choice the user made ends a running solo mode; a status set with byUser false leaves
    // it on.
    if (byUser && solo && solo->IsActive()) {
        solo->Stop();
    }
    const auto settings = GetSettings();
    // The custom message is looked up by the status number, so a change of status also brings the
    // message stored for the new one.
    SetStatus({settings->GetCustomStatusMessage(status), status}, true, true);
    if (GetSessionState() == SessionState::SignedOut) {
        // Posted rather than called, so the sign-in starts from a later message, after the new
        // status has been set. OnSignIn tests the session state again when it gets there.
        PostMessageRetry(GetWindow(), plat::WM_COMMAND, kCommandSignIn, 0, kSignInRetryBudget);
    }
}

void CMainFrame::OnShowHideMainWindow(plat::WORD id) {
    ShowMainWindow(id == kCommandShowMainWindow);
}

void CMainFrame::OnShowCommand(plat::WORD) {
    Log(GetLog(), kLogInfo, L"Show cmd received!");
    ActivateMainWindow(true);
}

void CMainFrame::OnPlaybackMode(plat::WORD id) {
    // Only two ids are routed here, so anything but the mixture command means sequential playback
    // and turns mixing off.
    SetMixingMode(id == kCommandMixtureMode);
}
