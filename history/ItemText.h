#pragma once

#include <map>
#include <string>

namespace history {

// The display name of a contact `name` in a map from case-folded names to display names; a missing name shows as
// itself.
std::wstring DisplayNameOf(const std::map<std::wstring, std::wstring>& names, const std::wstring& name);
// Whether the upper-cased `text` contains `upperNeedle`, which the history search upper-cases once.
bool ContainsUpper(const std::wstring& text, const std::wstring& upperNeedle);

}  // namespace history
