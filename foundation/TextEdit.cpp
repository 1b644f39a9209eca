/*
 * Replaces text in narrow and wide strings through one shared template, and strips forbidden
 * characters from file names in place.
 */
#include "foundation/TextEdit.h"

#include <algorithm>

namespace {

template <class Char>
std::basic_string<Char> Replace(std::basic_string_view<Char> text, std::basic_string_view<Char> search,
                                std::basic_string_view<Char> replacement) {
    std::basic_string<Char> result;
    // An empty search text would be found at `from` again and again without moving it, and the
    // loop would never end.
    if (search.empty()) {
        return result.assign(text);
    }
    std::size_t from = 0;
    // The search resumes behind each match, so matches never overlap: replacing "aa" with "b" in
    // "aaa" gives "ba".
    for (std::size_t at; (at = text.find(search, from)) != text.npos; from = at + search.size()) {
        result.append(text.substr(from, at - from)).append(replacement);
    }
    return result.append(text.substr(from));
}

}  // namespace

std::wstring ReplaceAll(std::wstring_view text, std::wstring_view search, std::wstring_view replacement) {
    return Replace(text, search, replacement);
}

std::string ReplaceAllA(std::string_view text, std::string_view search, std::string_view replacement) {
    return Replace(text, search, replacement);
}

void SanitizeFileName(std::wstring& name) {
    constexpr std::wstring_view kForbidden = L"<>:\"/\\|?*";
    // A name made up of forbidden characters alone becomes empty.
    std::erase_if(name, [&](wchar_t c) { return kForbidden.find(c) != kForbidden.npos; });
}
