#pragma once

#include <string>
#include <string_view>

// The escaping that every hand-built JSON text of the program applies to its string values. Only backslash, "/",
// double quote, line feed and carriage return are escaped; all other bytes (UTF-8 included) pass unchanged.

// Appends `text` escaped to `out`.
void AppendJsonEscaped(std::string& out, std::string_view text);
// Escapes `text` in place and returns it.
std::string& EscapeJsonString(std::string& text);
// An escaped copy of a null-terminated text; a null pointer gives an empty text.
std::string JsonEscapedString(const char* text);

// Undoes the quote, slash and backslash escapes of a value that a JSON parser has already decoded once, so that
// a value that arrived escaped twice is restored. A backslash before a real line feed or carriage return is
// dropped; the two-character sequences backslash-n and backslash-r stay as they are. Works in place.
std::string& UnescapeJsonString(std::string& text);
