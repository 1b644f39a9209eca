#pragma once

#include <string_view>

namespace plat::detail {

// Text helpers for names that compare ignoring the case of ASCII letters only (registry names, HTTP header names
// and schemes), whatever the locale.
bool EqualsAsciiNoCase(std::string_view a, std::string_view b);
bool StartsWithAsciiNoCase(std::string_view text, std::string_view prefix);
// `text` without the blanks (spaces, tabs, CR, LF) at its ends.
std::string_view TrimAsciiBlanks(std::string_view text);

}  // namespace plat::detail
