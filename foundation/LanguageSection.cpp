/*
 * Looks texts up in two JSON trees side by side, the chosen language before the built-in texts.
 * GetSection steps down both trees by the same name and shares their roots, so a section can
 * outlive the one it came from.
 */
#include "foundation/LanguageSection.h"

#include "foundation/LanguageText.h"

namespace LNG {

// The part pointers own nothing: each must be non-null and point into the tree its root keeps
// alive.
LanguageSection::LanguageSection(std::shared_ptr<const Json::Value> languageRoot, const Json::Value* languagePart,
                                 std::shared_ptr<const Json::Value> defaultRoot, const Json::Value* defaultPart)
    : CDefLangSection(std::move(defaultRoot), defaultPart),
      m_languageRoot(std::move(languageRoot)),
      m_languagePart(languagePart) {}

std::wstring LanguageSection::GetText(std::string_view key) {
    if (key.empty()) {
        return {};
    }
    if (auto text = FindText(*m_languagePart, key)) {
        // An empty string in the language counts as found and hides the built-in text.
        return *text;
    }
    return CDefLangSection::GetText(key);
}

std::shared_ptr<CSection> LanguageSection::GetSection(std::string_view name) {
    if (name.empty()) {
        return std::make_shared<CDefLangSection>(DefaultRoot(), &DefaultPart());
    }
    return std::make_shared<LanguageSection>(m_languageRoot, SectionOrRoot(*m_languageRoot, *m_languagePart, name),
                                             DefaultRoot(), SectionOrRoot(*DefaultRoot(), DefaultPart(), name));
}

}  // namespace LNG
