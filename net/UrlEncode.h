#pragma once

#include <string>
#include <string_view>

// Form-URL encoding of request bodies and query values: ASCII letters, digits and "-", ".", "_", "~" stay, a space
// becomes "+", every other byte "%" and two upper-case hexadecimal digits.
std::string UrlEncode(std::string_view text);
