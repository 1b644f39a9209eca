#pragma once

#include <memory>

#include "platform/kernel/Types.h"
#include "ui/contacts/adhoc/CCreateAdhocResultPage.h"
#include "ui/contacts/adhoc/CCreateAdhocSetupPage.h"
#include "ui/contacts/adhoc/CCreateAdhocTimerPage.h"
#include "ui/kit/wizards/CPropSheet.h"

namespace WIZARDS {

// Creates an ad-hoc conversation from the user's contacts, or renames an existing one and invites more of them; it
// waits for the service's answer and shows it. The contact list learns of the change from the service. Made, run and
// destroyed on the UI thread; the jobs' results come back through a dispatcher that lives while the wizard runs.
class CWizardCreateAdhoc : public CPropSheet {
public:
    enum Page { kSetupPage = 0, kTimerPage = 1, kFailurePage = 2, kSuccessPage = 3 };

    // For an existing conversation.
    CWizardCreateAdhoc(CClient* client, std::shared_ptr<BUDDY_::CAdHoc> conversation, plat::HWND parent);
    // For a new one.
    CWizardCreateAdhoc(CClient* client, plat::HWND parent);
    ~CWizardCreateAdhoc() override;

    // Shows the wizard modally over the active window (or the parent given).
    void Run();
    const CCreateAdhocSetupPage& SetupPage() const { return m_setup; }

protected:
    void OnPaintHeader(plat::HDC dc, const plat::RECT& title, const plat::RECT& leftArea,
                       const plat::RECT& pageArea) override;

private:
    const std::shared_ptr<BUDDY_::CAdHoc> m_conversation;
    CCreateAdhocResultPage m_failure{true};
    CCreateAdhocResultPage m_success{false};
    CCreateAdhocTimerPage m_timer;
    CCreateAdhocSetupPage m_setup;
};

// The contact menu's and the main window's entry: runs the wizard for `conversation` (null for a new one) modally
// over `owner`, or over the active window when `owner` is null. UI thread.
void RunAdHocWizard(CClient* client, const std::shared_ptr<BUDDY_::CAdHoc>& conversation, plat::HWND owner);

}  // namespace WIZARDS
