/*
 * Compares, lowers, trims and hex-encodes text by ASCII rules alone, so the results do not depend
 * on the locale. The comparisons fold both sides through LowerAscii, and characters outside A to Z
 * must match exactly.
 */
#include "foundation/vocabulary/AsciiText.h"

#include <algorithm>

namespace foundation {
namespace {

template <class Char>
Char LowerAscii(Char c) {
    // For "Q" this gives 81 - 65 + 97 = 113, which is "q".
    return c >= 'A' && c <= 'Z' ? static_cast<Char>(c - 'A' + 'a') : c;
}

template <class Char>
bool SameAsciiLetter(Char a, Char b) {
    return LowerAscii(a) == LowerAscii(b);
}

template <class Char>
bool EqualsNoCase(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), SameAsciiLetter<Char>);
}

}  // namespace

bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
    return EqualsNoCase(a, b);
}

bool EqualsAsciiNoCase(std::wstring_view a, std::wstring_view b) {
    return EqualsNoCase(a, b);
}

bool StartsWithAsciiNoCase(std::string_view text, std::string_view prefix) {
    // The length test keeps the comparison inside the text; an empty prefix matches any text.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), SameAsciiLetter<char>);
}

std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), LowerAscii<char>);
    return lower;
}

std::string_view TrimAsciiBlanks(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n";
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    // For " ab\r\n" the first kept index is 1 and the last 2, so the length is 2 - 1 + 1 = 2.
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    // No digit has this value, so callers can tell a character that is not hexadecimal from "0".
    return -1;
}

std::string HexEncode(const void* data, std::size_t length) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string text(length * 2, '\0');
    // Read as unsigned, a byte above 0x7F cannot give a negative index: 0xA7 becomes "a7", high
    // half first.
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < length; ++i) {
        text[2 * i] = kDigits[bytes[i] >> 4];
        text[2 * i + 1] = kDigits[bytes[i] & 0x0F];
    }
    return text;
}

}  // namespace foundation
