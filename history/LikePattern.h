#pragma once

#include <string>
#include <string_view>

namespace history {

// The LIKE pattern that finds `text` anywhere in a value, "%" and "_" in it matching themselves: "\", "%" and "_"
// are escaped with "\" (for LIKE ... ESCAPE '\') and the whole is put between "%" signs. UTF-8.
std::string ContainsPattern(std::wstring_view text);

}  // namespace history
