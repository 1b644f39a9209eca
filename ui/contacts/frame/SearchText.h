#pragma once

#include <string>

namespace contactsui {

// The most characters of the search field that take part in the search.
constexpr std::size_t kSearchLength = 98;

// The search text a field's content gives: its first kSearchLength characters, case-folded; nothing while the
// whole text is selected (as right after the field is focused with its text selected), so that it filters nothing.
std::wstring SearchTextOf(const std::wstring& field, std::size_t selectionStart, std::size_t selectionEnd);

}  // namespace contactsui
