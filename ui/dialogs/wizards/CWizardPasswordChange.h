#pragma once

#include <memory>
#include <string>

#include "platform/kernel/Types.h"
#include "ui/dialogs/wizards/CWizardPasswordChangePage1.h"
#include "ui/dialogs/wizards/CWizardPasswordChangePage2.h"
#include "ui/dialogs/wizards/CWizardPasswordChangePage3.h"
#include "ui/kit/wizards/CMbPropertySheet.h"

namespace kit {
class UiThread;
}

namespace WIZARDS {

// The signed-in user's password change: the old password and the new one twice, checked locally, then the change
// sent to the load servers in turn; only the passwords' digests leave the first page. Made, run and destroyed on the
// UI thread; the request's result comes back through a dispatcher that lives while the wizard runs.
class CWizardPasswordChange : public CMbPropertySheet {
public:
    enum Page { kPasswordPage = 0, kWaitingPage = 1, kSuccessPage = 2, kErrorPage = 3 };

    CWizardPasswordChange(CClient* client, plat::HWND parent, plat::HWND iconWindow);
    ~CWizardPasswordChange() override;

    // Shows the wizard modally; true when a request finished with success.
    bool Run();
    // The new password's digest, which the caller stores as the account's password hash after a success.
    std::wstring GetNewPassword() const;

private:
    CWizardPasswordChangePage3 m_success;
    CWizardPasswordChangePage3 m_error;
    CWizardPasswordChangePage1 m_password;
    CWizardPasswordChangePage2 m_waiting;
};

}  // namespace WIZARDS
