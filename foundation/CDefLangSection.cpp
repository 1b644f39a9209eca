/*
 * Serves texts from one object inside a shared JSON tree. Each section keeps the tree alive
 * through its shared pointer, and GetSection passes that pointer on to nested sections.
 */
#include "foundation/CDefLangSection.h"

#include "foundation/LanguageText.h"

namespace LNG {

// The plain pointer must point into the tree that the shared pointer owns; it is dereferenced
// without a null test.
CDefLangSection::CDefLangSection(std::shared_ptr<const Json::Value> defaultRoot, const Json::Value* defaultPart)
    : m_defaultRoot(std::move(defaultRoot)), m_defaultPart(defaultPart) {}

// A key without a text gives an empty string.
std::wstring CDefLangSection::GetText(std::string_view key) {
    return FindText(*m_defaultPart, key).value_or(std::wstring());
}

std::shared_ptr<CSection> CDefLangSection::GetSection(std::string_view name) {
    return std::make_shared<CDefLangSection>(m_defaultRoot, SectionOrRoot(*m_defaultRoot, *m_defaultPart, name));
}

}  // namespace LNG
