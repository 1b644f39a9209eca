/*
 * Puts the four pages of the password change together and runs them modally. The first page does
 * the work and keeps the result and the new hash; Run lends it a dispatcher, and Run and
 * GetNewPassword read the outcome back from it.
 */
#include "ui/dialogs/wizards/CWizardPasswordChange.h"

#include "client/CClient.h"
#include "foundation/CCustomization.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/gdi/GdiObjects.h"
#include "ui/dialogs/wizards/PasswordWizardTexts.h"
#include "ui/kit/thread/UiThread.h"
#include "ui/kit/wizards/PageTitles.h"

using namespace plat;

namespace WIZARDS {

CWizardPasswordChange::CWizardPasswordChange(CClient* client, HWND parent, HWND iconWindow)
    : CMbPropertySheet(client, parent, iconWindow),
      m_success(client, false),
      m_error(client, true),
      m_password(client, m_error),
      m_waiting(client) {
    SetTitle(LocalisedTitle(client, kPasswordSection, nullptr));
    const auto customization = client ? client->GetCustomization() : nullptr;
    // Without a client, a customization or its artwork, no banner is set here.
    if (const HBITMAP banner = customization ? customization->LoadArtwork1(GetSysColor(COLOR_WINDOW)) : nullptr) {
        SetBanner(banner);
        DeleteObject(banner);
    }
    // Added in the order of the Page enum.
    AddWizardPage(m_password);
    AddWizardPage(m_waiting);
    AddWizardPage(m_success);
    AddWizardPage(m_error);
}

CWizardPasswordChange::~CWizardPasswordChange() = default;

bool CWizardPasswordChange::Run() {
    kit::UiThread dispatcher;
    m_password.SetDispatcher(&dispatcher);
    RunModal();
    // The dispatcher is a local, so the page must let go of it before Run returns.
    m_password.SetDispatcher(nullptr);
    return m_password.GetResult() == 0;
}

std::wstring CWizardPasswordChange::GetNewPassword() const {
    return Utf8ToWide(m_password.GetNewHash());
}

}  // namespace WIZARDS
