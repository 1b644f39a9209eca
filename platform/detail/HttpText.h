#pragma once

#include <string_view>

namespace plat::detail {

// Small text helpers for HTTP header lines and URLs; case-insensitive means ASCII letters only.
std::string_view TrimHttpText(std::string_view text);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
bool EqualNoCase(std::string_view a, std::string_view b);

}  // namespace plat::detail
