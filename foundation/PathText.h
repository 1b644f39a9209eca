#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace foundation {

// Wide path texts, as the settings and the layers above keep them, and the file system's paths, converted through
// UTF-8 whatever the process locale.
std::filesystem::path PathFromText(std::wstring_view text);
std::wstring PathToText(const std::filesystem::path& path);

// `path` with every backslash made a "/": stored paths may come from settings files written on Windows.
std::wstring WithForwardSlashes(std::wstring_view path);

// `folder` ending with "/": one is appended when it does not.
std::wstring WithTrailingSlash(std::wstring_view folder);

}  // namespace foundation
