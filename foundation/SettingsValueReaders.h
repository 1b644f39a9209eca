#pragma once

#include <json/value.h>

#include <memory>
#include <set>
#include <string>

#include "audio/vocabulary/IHotKeyData.h"

// Readers of the settings' value kinds beyond the tolerant readers of JsonRead.h. Each checks the JSON type of
// what it reads; a value of another type leaves the setting as the reader's default says.

// A hot-key binding: an object with all of "HIDVendor", "HIDProduct", "HIDVersion" and "HIDBytes" gives a HID
// binding when one id is not 0 and a byte was read (bytes as numbers or texts, cut to 8 bits); a non-negative
// integer or a non-empty text gives a simple binding of that number; anything else `defaultValue`.
std::shared_ptr<IHotKeyData> ReadHotKeyValue(const Json::Value& value, std::shared_ptr<IHotKeyData> defaultValue);

namespace foundation {

// A non-empty string replaces `text`; anything else keeps it. Wide texts are converted from UTF-8.
void ReadNonEmptyText(const Json::Value& value, std::wstring& text);
void ReadNonEmptyText(const Json::Value& value, std::string& text);

// Any string, even an empty one, replaces `text`; anything else empties it.
void ReadTextOrClear(const Json::Value& value, std::wstring& text);
void ReadTextOrClear(const Json::Value& value, std::string& text);

// Adds every string element of an array to `texts`.
void AddTextElements(const Json::Value& value, std::set<std::wstring>& texts);
void AddTextElements(const Json::Value& value, std::set<std::string>& texts);

}  // namespace foundation
