/*
 * Trims text and compares it ignoring case, with letters folded by the C library's current locale.
 */
#include "platform/detail/HttpText.h"

#include <algorithm>
#include <cctype>

namespace plat::detail {
namespace {

bool SameLetter(char a, char b) {
    // tolower is undefined for negative values other than EOF, which a plain char above 127 can
    // become, hence the casts.
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

}  // namespace

std::string_view TrimHttpText(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n";
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), SameLetter);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    // With equal sizes, a prefix match covers the whole text.
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

}  // namespace plat::detail
