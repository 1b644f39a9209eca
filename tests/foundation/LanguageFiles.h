#pragma once

#include <json/value.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace test {

// A language file's object: its display name, its locale-id texts and the given sections.
Json::Value LanguageJson(const std::string& displayName, const std::vector<std::string>& ids = {},
                         const Json::Value& sections = Json::Value(Json::objectValue));

// Writes `content` as a language file of at least `size` bytes, padded with blanks after the object.
void WriteLanguageFile(const std::filesystem::path& path, const Json::Value& content, std::size_t size = 128);

}  // namespace test
