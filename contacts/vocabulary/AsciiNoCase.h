#pragma once

#include <string_view>

// Equality ignoring the case of the ASCII letters only, so that protocol words compare the same in every locale.
bool EqualsAsciiNoCase(std::string_view a, std::string_view b);
bool EqualsAsciiNoCase(std::wstring_view a, std::wstring_view b);
