#pragma once

#include <string>
#include <string_view>

// Conversions between UTF-8 (narrow texts), the wide type (UTF-32 here) and UTF-16, for the places where the
// bytes of UTF-16 matter (files, digests, SQLite). Malformed input is never refused: each ill-formed sequence
// becomes U+FFFD, so that a bad byte from the network costs one character, not the text.

// Both stop at the first null character of their input.
std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);

namespace foundation {

// Decodes whole sequences from the start of `text` while they end within `maxBytes` (always at least one), so
// that a text cut into chunks never splits a character; `consumed` receives the bytes taken. Null characters
// are decoded like any other.
std::wstring Utf8ToWidePrefix(std::string_view text, std::size_t maxBytes, std::size_t* consumed);

// Whether every byte of `text` belongs to a well-formed UTF-8 sequence (null characters included), for the
// places that must refuse, rather than replace, what is ill-formed.
bool IsWellFormedUtf8(std::string_view text);

std::u16string WideToUtf16(std::wstring_view text);
std::wstring Utf16ToWide(std::u16string_view text);
// The UTF-16LE bytes of the text, without byte-order mark or terminator.
std::string WideToUtf16LeBytes(std::wstring_view text);

}  // namespace foundation

// Decimal texts of `value`.
std::string IntToString(int value);
std::wstring FormatInt(int value);
