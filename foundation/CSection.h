#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace LNG {

// One section of the user-visible texts: texts by key and nested sections by name. A key without a text gives an
// empty text; callers supply their own default then. Sections keep the texts they were made on, so they stay
// valid and unchanged when the language is switched; every thread may use them.
class CSection {
public:
    virtual ~CSection() = default;

    virtual std::wstring GetText(std::string_view key) = 0;
    virtual std::shared_ptr<CSection> GetSection(std::string_view name) = 0;
};

}  // namespace LNG
