/*
 * Looks a text up in the client's current language and falls back to a built-in one, so a missing
 * client, language or section needs no check by the caller.
 */
#include "ui/conversation/alerts/SectionTexts.h"

#include "client/CClient.h"
#include "foundation/CLanguageMngWin32.h"

namespace conversation {

SectionTexts::SectionTexts(CClient* client, std::string_view section) {
    const auto language = client ? client->GetLanguage() : nullptr;
    m_section = language ? language->GetSection(section) : nullptr;
}

// An empty text counts as missing, so a language cannot blank a label this way.
std::wstring SectionTexts::Text(std::string_view key, const wchar_t* fallback) const {
    std::wstring text = m_section ? m_section->GetText(key) : std::wstring();
    return text.empty() ? std::wstring(fallback) : text;
}

std::wstring EmptyAlertText(CClient* client) {
    return SectionTexts(client, "send_call_alert").Text("default", L"Orvan me!");
}

}  // namespace conversation
