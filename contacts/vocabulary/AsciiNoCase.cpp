/*
 * Compares narrow and wide texts through one template that lowers both characters of a pair as it
 * goes, without copying either text.
 */
#include "contacts/vocabulary/AsciiNoCase.h"

#include <algorithm>

namespace {

template <class Char>
Char LowerAscii(Char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<Char>(c - 'A' + 'a') : c;
}

template <class Char>
bool EqualsNoCase(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
    // Texts of different lengths are unequal; two empty ones are equal.
    return std::ranges::equal(a, b, [](Char x, Char y) { return LowerAscii(x) == LowerAscii(y); });
}

}  // namespace

bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
    return EqualsNoCase(a, b);
}

bool EqualsAsciiNoCase(std::wstring_view a, std::wstring_view b) {
    return EqualsNoCase(a, b);
}
