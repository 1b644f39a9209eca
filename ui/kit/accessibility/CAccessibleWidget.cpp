/*
 * Answers accessibility requests with one proxy, made on the first request and reused until
 * ReleaseAccessible(), and looks up texts through the client's language.
 */
#include "ui/kit/accessibility/CAccessibleWidget.h"

#include "client/CClient.h"
#include "foundation/CLanguageMngWin32.h"

using namespace plat;

LRESULT CAccessibleWidget::OnGetObject(WPARAM wParam, LPARAM lParam, bool& handled) {
    // Object ids are signed 32-bit values, so lParam is cut to a LONG before the comparison with
    // the negative OBJID_CLIENT.
    handled = static_cast<LONG>(lParam) == OBJID_CLIENT;
    if (!handled) {
        return 0;
    }
    if (!m_proxy) {
        m_proxy = CreateAccessible();
    }
    return m_proxy ? LresultFromObject(IID::IAccessible, wParam, m_proxy) : 0;
}

void CAccessibleWidget::ReleaseAccessible() {
    if (m_proxy) {
        m_proxy->Release();
        m_proxy = nullptr;
    }
}

std::wstring CAccessibleWidget::GetLocalizedText(std::string_view key, const std::wstring& fallback) {
    CClient* client = GetClient();
    const auto language = client ? client->GetLanguage() : nullptr;
    const auto section = language ? language->GetSection(m_section) : nullptr;
    std::wstring text = section ? section->GetText(key) : std::wstring();
    return text.empty() ? fallback : text;
}
