#pragma once

#include <string_view>

#include "foundation/vocabulary/CaseFold.h"

namespace BUDDY_ {

// Orders names as the contact model compares them, without regard to case, for sets and maps of names that keep
// the spelling they were given.
struct NameLessNoCase {
    using is_transparent = void;
    bool operator()(std::wstring_view a, std::wstring_view b) const { return CompareNoCase(a, b) < 0; }
};

}  // namespace BUDDY_
