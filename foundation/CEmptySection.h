#pragma once

#include "foundation/CSection.h"

namespace LNG {

// The section when there are no texts at all: every text is empty and every nested section is this one.
class CEmptySection : public CSection, public std::enable_shared_from_this<CEmptySection> {
public:
    std::wstring GetText(std::string_view key) override;
    std::shared_ptr<CSection> GetSection(std::string_view name) override;
};

}  // namespace LNG
