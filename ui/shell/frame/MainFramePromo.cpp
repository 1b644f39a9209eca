/*
 * Sign-in, a language change and a finished download all lead to TakePromoContent, which lets
 * m_promoBanner weigh the content against the settings and then copies its result to the contacts
 * window.
 */
#include "contacts/CBuddyList.h"
#include "foundation/CUserSettingsWin32.h"
#include "net/CDHPromoContent.h"
#include "ui/contacts/frame/CContactsHost.h"
#include "ui/shell/frame/CMainFrame.h"
#include "ui/shell/frame/MainFrameViews.h"

// The promotion banner above the contacts list: the content is made at each sign-in and tells the window of what it
// downloaded; the contacts window shows the text unless the user closed it before.

void CMainFrame::CreatePromoContent() {
    m_promo = CDHPromoContent::Create(this, GetWindow(), kPromoReady, m_promoUrl);
    if (GetContactsWindow()) {
        TakePromoContent({L"#Hide: promo banner %s closed before", L"#promo banner %s never closed before"});
    }
}

void CMainFrame::ApplyPromoContent() {
    // This runs even without promotion content, because SwitchLanguage relies on it to renew the
    // dialogs' texts.
    LocaliseClientDialogs();
    if (m_promo) {
        TakePromoContent({L"## Hide: promo banner %s closed before", L"## promo banner %s never closed before"});
    }
}

void CMainFrame::OnPromoContentReady() {
    // ApplyDownloaded does its work inside this condition; text equal to the banner's ends the
    // matter here.
    if (!m_promo || m_promo->ApplyDownloaded() == m_promoBanner.GetText()) {
        return;
    }
    TakePromoContent({L"Hide: promo banner %s closed before", L"promo banner %s never closed before"});
}

// m_promo is read without a test, so it must be set before the call. The log texts tell the
// callers apart: "#" for sign-in, "##" for a language change, no mark for a download.
void CMainFrame::TakePromoContent(const shell::PromoBanner::LogTexts& texts) {
    if (const auto settings = GetSettings()) {
        m_promoBanner.Take(m_promo->GetText(), m_promo->IsClosable(), *settings, GetLog(), texts);
    }
    if (const auto contacts = GetContactsWindow()) {
        contacts->SetBanner(m_promoBanner.GetText(), m_promoBanner.IsClosable());
    }
}

void CMainFrame::ClosePromoBanner() {
    if (const auto settings = GetSettings()) {
        m_promoBanner.Close(*settings, GetLog());
    }
    if (const auto contacts = GetContactsWindow()) {
        contacts->SetBanner(L"", m_promoBanner.IsClosable());
    }
}

std::wstring MainFrameViews::GetPromoText() {
    return m_frame.GetPromoText();
}

void MainFrameViews::ClosePromoBanner() {
    m_frame.ClosePromoBanner();
}
