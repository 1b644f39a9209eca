#pragma once

#include <json/value.h>

#include <memory>

#include "foundation/CSection.h"

namespace LNG {

// A section of the built-in English texts: an object of the default root, or the root itself for a section that
// the built-in texts do not have.
class CDefLangSection : public CSection {
public:
    CDefLangSection(std::shared_ptr<const Json::Value> defaultRoot, const Json::Value* defaultPart);

    std::wstring GetText(std::string_view key) override;
    // A nested section that is missing gives the whole default root.
    std::shared_ptr<CSection> GetSection(std::string_view name) override;

protected:
    const std::shared_ptr<const Json::Value>& DefaultRoot() const { return m_defaultRoot; }
    const Json::Value& DefaultPart() const { return *m_defaultPart; }

private:
    std::shared_ptr<const Json::Value> m_defaultRoot;
    const Json::Value* m_defaultPart;
};

}  // namespace LNG
