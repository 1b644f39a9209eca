#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace plat {

// Opens a file of private data as fopen would with `mode` ("wb", "ab", "rb", "r+b", ...), creating it with
// mode 0600 when it does not exist. Null on failure.
std::FILE* OpenPrivateFile(const std::filesystem::path& path, const char* mode);

// The path of a wide file name, stored as UTF-8 whatever the locale.
std::filesystem::path WidePath(const std::wstring& name);

}  // namespace plat
