#pragma once

#include <string>
#include <string_view>

namespace plat::detail {

// The file name of a named object: `prefix`, then the name with letters, digits and "_" kept and every other
// character written as "%" and eight hexadecimal digits, so that no name can reach outside the folder it is put
// in and two names never share a file.
std::string ObjectFileName(std::string_view prefix, std::wstring_view name);

}  // namespace plat::detail
