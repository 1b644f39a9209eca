/*
 * Puts the wizard's four pages together and runs them modally. The setup page hands over to the
 * timer page, which shows its outcome on a result page and needs the dispatcher that Run lends it.
 */
#include "ui/contacts/adhoc/CWizardCreateAdhoc.h"

#include "ui/kit/thread/UiThread.h"

using namespace plat;

namespace WIZARDS {

CWizardCreateAdhoc::CWizardCreateAdhoc(CClient* client, std::shared_ptr<BUDDY_::CAdHoc> conversation, HWND parent)
    : CPropSheet(parent),
      m_conversation(std::move(conversation)),
      m_timer(*client, m_failure),
      m_setup(*client, m_conversation, m_timer) {
    SetProgramCaptionAndBanner();
    // Pages are numbered in the order they are added, which has to match the Page enum: the setup
    // page moves on with SetCurrentPage(kTimerPage), that is index 1.
    AddWizardPage(m_setup);
    AddWizardPage(m_timer);
    AddWizardPage(m_failure);
    AddWizardPage(m_success);
}

CWizardCreateAdhoc::CWizardCreateAdhoc(CClient* client, HWND parent) : CWizardCreateAdhoc(client, nullptr, parent) {}

CWizardCreateAdhoc::~CWizardCreateAdhoc() = default;

void CWizardCreateAdhoc::Run() {
    kit::UiThread dispatcher;
    m_timer.SetDispatcher(&dispatcher);
    RunModal();
    // The dispatcher is a local of this function, so the page must let go of it before the return.
    m_timer.SetDispatcher(nullptr);
}

void CWizardCreateAdhoc::OnPaintHeader(HDC dc, const RECT& title, const RECT& leftArea, const RECT& pageArea) {
    PaintAreasThenTitle(dc, title, leftArea, pageArea);
}

void RunAdHocWizard(CClient* client, const std::shared_ptr<BUDDY_::CAdHoc>& conversation, HWND owner) {
    if (!client) {
        return;
    }
    CWizardCreateAdhoc wizard(client, conversation, owner);
    wizard.Run();
}

}  // namespace WIZARDS
