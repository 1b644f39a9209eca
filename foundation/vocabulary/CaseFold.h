#pragma once

#include <string>
#include <string_view>

// Comparison without regard to case, the same on every machine and in every locale: texts are compared code point
// by code point after Unicode's simple case folding (each character to one character; "ẞ" folds to "ß", never to
// "ss"). Sort keys order exactly as CompareNoCase does.

namespace foundation {

wchar_t FoldCase(wchar_t c);
// The folded text; filters for MatchFilterNoCase are prepared with it.
std::wstring FoldCase(std::wstring_view text);

}  // namespace foundation

// -1 when a sorts first, 0 when equal, 1 when b sorts first; over the full lengths, embedded nulls included.
int CompareNoCase(std::wstring_view a, std::wstring_view b);
bool IsEqualNoCase(std::wstring_view a, std::wstring_view b);

// Byte texts compared ignoring ASCII case: negative, 0 or positive.
int CompareNoCaseA(std::string_view a, std::string_view b);
bool IsEqualNoCaseA(std::string_view a, std::string_view b);

// Bytes whose plain comparison orders texts as CompareNoCase does; empty for an empty text. The key ends with the
// key of a terminating null, so that a text sorts before every longer text it begins.
std::string MakeSortKey(std::wstring_view text);
