/*
 * Compares and trims text byte by byte without consulting the locale.
 */
#include "platform/detail/AsciiText.h"

#include <algorithm>

namespace plat::detail {
namespace {

// Bytes outside A to Z pass unchanged, so the bytes of a non-ASCII character must match exactly.
char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameAsciiLetter(char a, char b) {
    return LowerAscii(a) == LowerAscii(b);
}

}  // namespace

bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
    // The sizes go first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), SameAsciiLetter);
}

bool StartsWithAsciiNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), SameAsciiLetter);
}

std::string_view TrimAsciiBlanks(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n";
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    // A non-blank exists here, so the second search cannot fail.
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace plat::detail
