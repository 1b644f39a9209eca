#pragma once

#include <json/value.h>

#include <string>
#include <string_view>

namespace foundation {
class JsonObjectWriter;
}

namespace history {

// Readers of one member of an item's JSON object: each takes a value of its type only and leaves the field as it
// was for any other (jsoncpp's conversions would throw).
void ReadJsonText(const Json::Value& value, std::string& field);
// UTF-8 to wide.
void ReadJsonWideText(const Json::Value& value, std::wstring& field);
// Only a text that is not empty (as wide text: up to its first null character); true when it was taken.
bool ReadNonEmptyText(const Json::Value& value, std::string& field);
bool ReadNonEmptyWideText(const Json::Value& value, std::wstring& field);
// A JSON number written with a fraction or an exponent ("50.0", not "50"), finite.
bool IsJsonReal(const Json::Value& value);

void AddTextUnlessEmpty(foundation::JsonObjectWriter& object, std::string_view name, const std::string& value);
// As UTF-8.
void AddWideTextUnlessEmpty(foundation::JsonObjectWriter& object, std::string_view name, const std::wstring& value);
// The number in its shortest form that reads back as the same double, always with a fraction or an exponent, so
// that a reader that asks for a real number takes it; null for a value JSON cannot hold (infinite, not a number).
std::string JsonRealText(double value);

}  // namespace history
