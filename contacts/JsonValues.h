#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>
#include <vector>

namespace BUDDY_ {

// Typed reads of the values of the list text and of profile replies: each checks the type first, since jsoncpp's
// conversions throw on a value of another type, and a real number never counts as an integer.

// A member of an object; null for a value that is not an object.
const Json::Value& MemberOf(const Json::Value& object, const char* name);
// An integer that fits 32 bits.
bool ReadInt32(const Json::Value& value, std::int32_t& number);
// An integer that fits 64 bits, or a finite real number inside the 64-bit range truncated toward zero; any other
// value (a real number beyond the range or not finite among them) leaves `number` alone.
bool ReadTruncatedInt64(const Json::Value& value, std::int64_t& number);
// A string as wide text; empty for any other value.
std::wstring WideText(const Json::Value& value);
// A non-empty string, unescaped once more (the service escapes some values twice), as wide text; empty otherwise.
std::wstring UnescapedWideText(const Json::Value& value);
// The elements of an array that are strings, as wide texts, leaving out those that are empty once converted.
std::vector<std::wstring> WideTexts(const Json::Value& array);
// The string "true" exactly, or the boolean true.
bool IsTrueValue(const Json::Value& value);

// A JSON array of the given elements, each already written as JSON.
std::string JsonArray(const std::vector<std::string>& elements);
// A value as JSON without white space, UTF-8 left as it is.
std::string CompactJson(const Json::Value& value);
// A JSON string of the UTF-8 text, escaped.
std::string JsonText(std::string text);

}  // namespace BUDDY_
