#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace foundation {

// Text helpers for words that compare ignoring the case of ASCII letters only (protocol words, registry names,
// HTTP header names and schemes), so that they compare the same in every locale.
bool EqualsAsciiNoCase(std::string_view a, std::string_view b);
bool EqualsAsciiNoCase(std::wstring_view a, std::wstring_view b);
bool StartsWithAsciiNoCase(std::string_view text, std::string_view prefix);
// `text` with its ASCII capitals lower-cased, every other byte as it is.
std::string AsciiLower(std::string_view text);
// The value of a hexadecimal digit (either case), -1 for another character.
int HexDigitValue(char c);
// Lower-case hexadecimal, two characters per byte.
std::string HexEncode(const void* data, std::size_t length);
// `text` without the blanks (spaces, tabs, CR, LF) at its ends.
std::string_view TrimAsciiBlanks(std::string_view text);

}  // namespace foundation
