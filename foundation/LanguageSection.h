#pragma once

#include "foundation/CDefLangSection.h"

namespace LNG {

// A section of the chosen language over the same section of the built-in texts: a text the language lacks comes
// from the built-in English. A section missing in either stands for that side's whole root.
class LanguageSection : public CDefLangSection {
public:
    LanguageSection(std::shared_ptr<const Json::Value> languageRoot, const Json::Value* languagePart,
                    std::shared_ptr<const Json::Value> defaultRoot, const Json::Value* defaultPart);

    // Empty for an empty key.
    std::wstring GetText(std::string_view key) override;
    // An empty name gives the built-in texts of this section alone.
    std::shared_ptr<CSection> GetSection(std::string_view name) override;

private:
    std::shared_ptr<const Json::Value> m_languageRoot;
    const Json::Value* m_languagePart;
};

}  // namespace LNG
