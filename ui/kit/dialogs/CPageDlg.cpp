/*
 * Supplies what the options pages have in common: notices sent to the parent window, texts looked
 * up in the language's "settings" section, and controls locked by policy. LockPolicySettings
 * records the handles of the locked controls; EnableControl consults that list, so a page's own
 * enabling logic cannot undo a lock. Tooltip requests are answered from the lock text, which is
 * empty until ReadLockText has run.
 */
#include "ui/kit/dialogs/CPageDlg.h"

#include <algorithm>

#include "client/CClient.h"
#include "contacts/CBuddyList.h"
#include "foundation/CLanguageMngWin32.h"
#include "platform/toolkit/controls/Button.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/ui/Window.h"

using namespace plat;

CPageDlg::CPageDlg(const PageServices& services, int pageId)
    : CToolTipSupport(services.client ? services.client->GetLog() : nullptr), m_services(services), m_pageId(pageId) {}

CPageDlg::~CPageDlg() = default;

bool CPageDlg::ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                    DWORD mapId) {
    using Map = MessageMap<CPageDlg>;
    // Built once and shared by all pages: it holds only member pointers, and the page itself is
    // passed to Process with each message.
    static const Map map = {
        Map::Chain<CToolTipSupport>(),
        Map::OnNotifyCode(TTN_GETDISPINFOW, &CPageDlg::OnToolTipText),
    };
    return map.Process(*this, hwnd, message, wParam, lParam, result, mapId);
}

HWND CPageDlg::ToolTipWindow() const {
    // The stored handle can outlive its window, so it is handed out only while the window exists.
    return plat::IsWindow(m_toolTip) ? m_toolTip : nullptr;
}

// Every tool of the page's tooltip is a locked control.
LRESULT CPageDlg::OnToolTipText(int, NMHDR* header, bool& handled) {
    // Requests from other tooltips are left unhandled so that they can be answered elsewhere.
    if (header->hwndFrom != m_toolTip) {
        handled = false;
        return 0;
    }
    // The tooltip gets a pointer into the member string, not a copy, so m_lockText must not change
    // while the tip is reading it.
    reinterpret_cast<NMTTDISPINFO*>(header)->lpszText = m_lockText.data();
    return 0;
}

void CPageDlg::NotifyModified() {
    // SendMessage returns only after the parent has dealt with the notice, so the parent's
    // reaction runs inside this call.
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
        // A section is found only through a language, so the language needs no null check of its
        // own here.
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
    // Cleared ahead of the early returns, so that a load without a usable policy leaves no old
    // handles in the list.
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
        // Only the presence of the key counts: a key whose value is false still locks its
        // controls.
        if (!policy.isMember(lock.key)) {
            continue;
        }
        for (const int id : lock.controls) {
            if (const HWND control = plat::GetDlgItem(m_hWnd, id)) {
                m_locked.push_back(control);
            }
        }
    }
    // When the tooltip cannot be made, the controls are still disabled below, only without a tip.
    const bool tips = !m_locked.empty() && CreateToolTips(m_hWnd);
    if (tips) {
        // Kept so that OnToolTipText can recognise requests from this tooltip.
        m_toolTip = ToolTips().GetHwnd();
    }
    for (const HWND control : m_locked) {
        plat::EnableWindow(control, false);
        if (tips) {
            ToolTips().AddTool(control);
        }
    }
}

void CPageDlg::EnableControl(int id, bool enable) {
    const HWND control = plat::GetDlgItem(m_hWnd, id);
    // Locks are compared by window handle, so LockPolicySettings must have run for the present
    // page window before this can respect them.
    const bool locked = std::find(m_locked.begin(), m_locked.end(), control) != m_locked.end();
    plat::EnableWindow(control, enable && !locked);
}

bool CPageDlg::IsChecked(int id) const {
    // The indeterminate state of a three-state box counts as not checked.
    return IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED;
}

void CPageDlg::Check(int id, bool checked) {
    CheckDlgButton(m_hWnd, id, checked ? BST_CHECKED : BST_UNCHECKED);
}
