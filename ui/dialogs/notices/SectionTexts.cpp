/*
 * Looks a language section up once and holds it by shared pointer, so later lookups need neither
 * the client nor the language again.
 */
#include "ui/dialogs/notices/SectionTexts.h"

#include "client/CClient.h"
#include "foundation/CLanguageMngWin32.h"

namespace dialogs {

SectionTexts::SectionTexts(CClient* client, const char* section) {
    if (const auto language = client ? client->GetLanguage() : nullptr) {
        m_section = language->GetSection(section);
    }
}

std::wstring SectionTexts::operator()(const char* key) const {
    return m_section ? m_section->GetText(key) : std::wstring();
}

}  // namespace dialogs
