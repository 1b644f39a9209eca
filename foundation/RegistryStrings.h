#pragma once

#include <string>
#include <string_view>

// String values of the current user's registry (platform/Registry.h), addressed by a key path with backslashes.
// A null value name means none was given; an empty one addresses the key's default value.

// Creates the key when missing and writes the value. False without a value name or key path, or on failure.
bool SetCurrentUserRegistryString(const wchar_t* valueName, std::wstring_view keyPath, std::wstring_view text);

// Reads the value into `text` when it is a string shorter than 1024 characters. False without a value name or key
// path, when the key does not open, or the value is missing, of another type or longer.
bool GetCurrentUserRegistryString(const wchar_t* valueName, std::wstring_view keyPath, std::wstring& text);
