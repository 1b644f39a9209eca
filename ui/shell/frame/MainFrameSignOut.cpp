#include "foundation/CUserSettingsWin32.h"
#include "platform/ui/MessageQueue.h"
#include "ui/dialogs/login/CLoginDlg.h"
#include "ui/shell/frame/CMainFrame.h"

// The main window's part of a session's end, on the thread that ended it: the chat window goes, the sign-in panel
// no longer shows a password the user chose not to keep, and the title drops the user.

// The chat window is destroyed by a send, so that it has gone before the session's end goes on; its handler lets
// the sender go first.
void CMainFrame::OnSignedOutStep(bool failed, int reason) {
    const bool forget = ForgetsPassword(failed, reason);
    if (const plat::HWND window = GetWindow()) {
        plat::SendMessage(window, kDestroyChatWindow, 0, 0);
    }
    CHeadlessFrame::OnSignedOutStep(failed, reason);
    if (forget) {
        const std::wstring userName = GetSettings()->GetUsername();
        OnUiThread("sign-in fill", [this, userName] {
            if (const auto panel = GetSignInPanel()) {
                panel->SetCredentials(userName, L"", panel->GetSavedUsers());
            }
        });
    }
    if (const plat::HWND window = GetWindow()) {
        plat::PostMessage(window, kSetWindowText, 0, 0);
    }
}
