#pragma once

#include <json/value.h>

#include <optional>
#include <string>
#include <string_view>

// The texts of a language, kept as JSON: sections are objects whose members are texts (strings) or nested
// sections (objects). These helpers read them without ever throwing, whatever the JSON holds.

namespace LNG {

// The text `key` of `section`, converted to wide and with its escapes undone; nothing when `section` is no object
// or the member is no string.
std::optional<std::wstring> FindText(const Json::Value& section, std::string_view key);

// The nested section `name` of `section` when that is an object, else `root`.
const Json::Value* SectionOrRoot(const Json::Value& root, const Json::Value& section, std::string_view name);

// Texts store a quote character as two and a line break as backslash and n. Scanning from the end towards the
// start, every pair is replaced; a quote made from a pair pairs again with a quote before it.
std::wstring UnescapeLanguageText(std::wstring text);

// Replaces "%name%" by `name` in every string of `value`, at any depth, in objects and arrays.
void ReplaceNameInTexts(Json::Value& value, std::string_view name);

}  // namespace LNG
