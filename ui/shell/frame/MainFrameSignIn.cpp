#include "platform/toolkit/controls/ControlStyles.h"
#include "session/CNetworkSigninHive.h"
#include "ui/dialogs/auth/CTwoFactorAuthDlg.h"
#include "ui/shell/frame/CMainFrame.h"

// The end of each logon on the UI thread: the controller's steps, then the windows that follow from it.

namespace {

// The logon's results that ask for the code the service sent: needed, or wrong or expired.
constexpr int kCodeRequired = 42;
constexpr int kCodeRejected = 43;

}  // namespace

void CMainFrame::OnSignInHiveFinished(const std::shared_ptr<CNetworkSigninHive>& job, bool success) {
    const int code = job ? job->GetResult() : 0;
    CHeadlessFrame::OnSignInHiveFinished(job, success);
    DestroyChatWindow();
    if (success) {
        CreatePromoContent();
        CreateChatWindow();
    }
    // A result while the dialog runs is the dialog's: it tells it, and no second dialog opens.
    if (m_twoFactor != nullptr) {
        m_twoFactor->NotifySignInResult(code);
    } else if (!success && job && (code == kCodeRequired || code == kCodeRejected)) {
        AskTwoFactorCode(code, job->GetErrorText(), job->GetWinnerLocation());
    }
}

void CMainFrame::AskTwoFactorCode(int code, const std::string& replyText, const CNetworkLocation& location) {
    CTwoFactorAuthDlg dialog(this, GetWindow(), code, replyText);
    m_twoFactor = &dialog;
    const plat::INT_PTR result = dialog.DoModal(ModalOwner());
    m_twoFactor = nullptr;
    if (result == plat::IDOK) {
        SignInWithCode(dialog.GetCode(), location);
    }
}
