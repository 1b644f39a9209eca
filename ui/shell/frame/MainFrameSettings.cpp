/*
 * OnOptionsApplied settles the stored settings, updates the sign-in panel and calls
 * OnSettingsChanged; ApplySettingsToWindow carries the settings to sound, title, language,
 * connection, updates, auto-away and history in a fixed order. The options window is held in
 * m_options under m_windowsLock, and its handle tells whether a message comes from the current
 * dialog.
 */
#include "contacts/CBuddyList.h"
#include "foundation/CCustomization.h"
#include "foundation/CLanguageMngWin32.h"
#include "foundation/CLogger.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/ProcessFlags.h"
#include "foundation/vocabulary/CaseFold.h"
#include "platform/ui/Window.h"
#include "ui/dialogs/login/CLoginDlg.h"
#include "ui/dialogs/options/CAdvancedOptDlg.h"
#include "ui/kit/lists/CClientDialog.h"
#include "ui/shell/frame/CMainFrame.h"

// What the options window's changes do to the running program, on the UI thread.

void CMainFrame::OnOptionsApplied(plat::HWND dialog) {
    const auto settings = GetSettings();
    if (settings && IsBusinessEdition()) {
        // The company's policy holds over what the user chose.
        const auto contacts = GetBuddyList();
        // Without a contact list an empty object is loaded. This happens before the checks below,
        // so the policy is saved even when the dialog is no longer the held one.
        settings->Load(L"", contacts ? contacts->GetSettings() : Json::Value(Json::objectValue));
        settings->Save(L"");
    }
    if (!settings || IsExiting() || dialog == nullptr || dialog != HeldOptionsWindow()) {
        return;
    }
    if (const auto panel = GetSignInPanel()) {
        panel->SetStartupOptions(settings->GetAutoLogin(), settings->IsAutostartEnabled());
    }
    OnSettingsChanged();
}

void CMainFrame::OnOptionsClosed(plat::HWND dialog) {
    std::lock_guard lock(m_windowsLock);
    // The handles are compared so that a late close from an earlier dialog does not release its
    // successor.
    if (m_options && dialog != nullptr && m_options->m_hWnd == dialog) {
        m_options.reset();
    }
}

plat::HWND CMainFrame::HeldOptionsWindow() const {
    std::lock_guard lock(m_windowsLock);
    return m_options ? m_options->m_hWnd : nullptr;
}

// The gateway's defaults may choose other sound devices, so they come before the devices are chosen again.
void CMainFrame::ApplySettingsToWindow() {
    const bool gateway = IsGatewayModeOrListed();
    Log(GetLog(), kLogInfo, L"CMainFrame::OnSettingsChanged called, Mesh=%s, RG=%s",
        IsBusinessEdition() ? L"yes" : L"no", gateway ? L"yes" : L"no");
    if (IsBusinessEdition() && gateway) {
        ApplyRadioGatewaySettings();
    }
    ApplyVoiceSettings();
    SwitchSoundDevices(false);
    plat::SetWindowText(GetWindow(), BuildTitleText());
    SwitchLanguage();
    ApplyConnectionSettings();
    StartUpdateCheck();
    ApplyAutoAwaySettings();
    ApplyHistorySettings();
}

void CMainFrame::SwitchLanguage() {
    const auto settings = GetSettings();
    const auto language = GetLanguage();
    if (!settings || !language) {
        return;
    }
    std::wstring wanted = settings->GetLanguage();
    // Case is ignored, so "EN" against "en" changes nothing; a language that cannot be set leaves
    // all texts as they are.
    if (CompareNoCase(wanted, language->GetLanguage()) == 0 || !language->SetLanguage(wanted)) {
        return;
    }
    if (const auto customization = GetCustomization()) {
        // The customization takes its language before the banner, menu and status texts are
        // rebuilt below.
        customization->SetLanguage(language->GetLanguage());
    }
    ApplyPromoContent();
    BuildMainMenu();
    PostRefreshStatus();
    std::shared_ptr<NAdvOpt::CAdvancedOptDlg> options;
    {
        std::lock_guard lock(m_windowsLock);
        // Only the pointer is copied under the lock; Localise runs after it is released, as its
        // handlers may need the lock themselves.
        options = m_options;
    }
    if (options && plat::IsWindow(options->m_hWnd)) {
        options->Localise();
    }
}

void CMainFrame::LocaliseClientDialogs() {
    for (CClientDialog* dialog : ClientDialogs()) {
        if (dialog != nullptr) {
            dialog->UpdateTexts();
        }
    }
}
