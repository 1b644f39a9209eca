/*
 * Matches text against star and question-mark patterns in one forward pass and builds the list
 * filter on it: a plain filter is a substring search, one with wildcards must match the whole
 * folded text.
 */
#include "foundation/Wildcard.h"

#include <optional>
#include <string>

#include "foundation/vocabulary/CaseFold.h"

bool WildcardMatch(std::wstring_view text, std::wstring_view pattern) {
    std::size_t t = 0;
    std::size_t p = 0;
    std::optional<std::size_t> restart;
    while (t < text.size()) {
        const wchar_t c = text[t];
        if (p < pattern.size() && (pattern[p] == c || pattern[p] == L'?')) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == L'*') {
            restart = ++p;
        } else if (!restart) {
            return false;
        } else if (*restart == pattern.size()) {
            return true;
        } else {
            // After a mismatch the pattern returns to just behind the last star and tries the
            // current character there at once. For "abac" and "*ac", the "b" sends it back to "a",
            // and the final "ac" then matches.
            p = *restart + (pattern[*restart] == c ? 1 : 0);
            ++t;
        }
    }
    // Stars left over match an empty run, so "ab" matches "ab*".
    while (p < pattern.size() && pattern[p] == L'*') {
        ++p;
    }
    return p == pattern.size();
}

bool MatchFilterNoCase(std::wstring_view text, std::wstring_view filter) {
    if (filter.empty()) {
        return true;
    }
    const std::wstring folded = foundation::FoldCase(text);
    if (filter.find_first_of(L"*?") == std::wstring_view::npos) {
        return folded.find(filter) != std::wstring::npos;
    }
    return WildcardMatch(folded, filter);
}
