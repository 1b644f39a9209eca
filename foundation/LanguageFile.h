#pragma once

#include <json/value.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/Locale.h"

// Language files: one JSON object in UTF-8 (a byte-order mark may precede it) with the display name in "language",
// the locale ids it serves in "language_id" and the sections of texts. The files come from outside the program, so
// every read is bounded and checked.

namespace LNG {

// A language file has this many bytes, both ends included.
constexpr std::size_t kMinLanguageFileSize = 128;
constexpr std::size_t kMaxLanguageFileSize = 65535;

// Parses `text` (a byte-order mark at its start is skipped); true when it is a JSON object.
bool ParseLanguageJson(std::string_view text, Json::Value& root);

// Reads the language file at `path` into `root`: true when it is a regular file of the allowed size holding an
// object whose "language" is a string, which becomes `displayName`. On failure both are empty.
bool ReadLanguageFile(const std::filesystem::path& path, Json::Value& root, std::wstring& displayName);

// The locale ids of "language_id": one text or an array of texts, each hexadecimal when it holds an "x" or "X"
// ("0x0407"), decimal otherwise. Other elements, and texts that are no number of 32 bits, are skipped.
std::vector<plat::LCID> ReadLanguageIds(const Json::Value& root);

// The file of the language `code` in `folder`: the file of that name, or of that name in another case as the
// languages' home system would find it. Empty when `code` is no plain file name (nothing outside the folder is
// ever named) or no such file exists.
std::filesystem::path FindLanguageFile(const std::filesystem::path& folder, std::wstring_view code);

}  // namespace LNG
