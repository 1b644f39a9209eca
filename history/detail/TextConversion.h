#pragma once

#include <string>
#include <string_view>

// Conversions between the program's wide text (32-bit wchar_t) and the encodings SQLite speaks. Code points that
// cannot be encoded, and malformed UTF-8, become U+FFFD.
namespace history_detail {

std::u16string WideToUtf16(std::wstring_view text);
std::wstring Utf8ToWide(std::string_view text);

}  // namespace history_detail
