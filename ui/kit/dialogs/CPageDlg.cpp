#include "ui/kit/dialogs/CPageDlg.h"

#include <algorithm>

#include "client/CClient.h"
#include "contacts/CBuddyList.h"
#include "foundation/CLanguageMngWin32.h"

using namespace plat;

CPageDlg::CPageDlg(const PageServices& services, int pageId) : m_services(services), m_pageId(pageId) {}

CPageDlg::~CPageDlg() = default;

bool CPageDlg::ProcessWindowMessage(HWND, UINT, WPARAM, LPARAM, LRESULT&, DWORD) {
    return false;
}

void CPageDlg::NotifyModified() {
    plat::SendMessage(plat::GetParent(m_hWnd), UM_MODIFIED, 0, 0);
}

void CPageDlg::NotifyVoxHandsfree(bool state) {
    plat::SendMessage(plat::GetParent(m_hWnd), UM_VOX_HANDSFREE, state ? 1 : 0, 0);
}

void CPageDlg::NavigateTo(int pageId, int argument) {
    plat::SendMessage(plat::GetParent(m_hWnd), UM_NAVIGATE, static_cast<WPARAM>(pageId), static_cast<LPARAM>(argument));
}

std::shared_ptr<LNG::CSection> CPageDlg::SettingsSection(const char* name) const {
    const auto language = Client() ? Client()->GetLanguage() : nullptr;
    const auto settings = language ? language->GetSection("settings") : nullptr;
    if (!settings || !name) {
        return settings;
    }
    return settings->GetSection(name);
}

void CPageDlg::ReplaceNameInTexts(std::span<LNG::TextEntry> table) {
    if (const auto language = Client() ? Client()->GetLanguage() : nullptr) {
        language->ReplaceNameInDialogTexts(m_hWnd, table);
    }
}

void CPageDlg::ApplyTexts(std::span<const LNG::TextEntry> table, const char* name) {
    const auto language = Client() ? Client()->GetLanguage() : nullptr;
    if (const auto section = SettingsSection(name)) {
        language->ApplyDialogTexts(m_hWnd, table, *section);
    }
}

void CPageDlg::ReadLockText() {
    m_lockText = TextOf(SettingsSection(), "web_adm_over", L"Setting locked by admin");
}

std::wstring CPageDlg::TextOf(const std::shared_ptr<LNG::CSection>& section, const char* key,
                              const std::wstring& fallback) {
    std::wstring text = section ? section->GetText(key) : std::wstring();
    return text.empty() ? fallback : text;
}

// A policy that is no JSON object fixes nothing; a locked control keeps the value Load gave it, which Apply then
// writes back unchanged.
void CPageDlg::LockPolicySettings(std::span<const PolicyLock> locks) {
    m_locked.clear();
    const auto contacts = Client() ? Client()->GetBuddyList() : nullptr;
    if (!contacts) {
        return;
    }
    const Json::Value policy = contacts->GetSettings();
    if (!policy.isObject()) {
        return;
    }
    for (const PolicyLock& lock : locks) {
        if (!policy.isMember(lock.key)) {
            continue;
        }
        for (const int id : lock.controls) {
            if (const HWND control = plat::GetDlgItem(m_hWnd, id)) {
                m_locked.push_back(control);
            }
        }
    }
    for (const HWND control : m_locked) {
        plat::EnableWindow(control, false);
    }
}

void CPageDlg::EnableControl(int id, bool enable) {
    const HWND control = plat::GetDlgItem(m_hWnd, id);
    const bool locked = std::find(m_locked.begin(), m_locked.end(), control) != m_locked.end();
    plat::EnableWindow(control, enable && !locked);
}
