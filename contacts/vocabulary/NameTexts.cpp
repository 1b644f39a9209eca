/*
 * Trims and compares names through views into the caller's text, so that comparing needs no
 * copies.
 */
#include "contacts/vocabulary/NameTexts.h"

#include <algorithm>

#include "foundation/vocabulary/AsciiText.h"

namespace {

std::wstring_view TrimmedView(std::wstring_view text) {
    const auto first = text.find_first_not_of(L' ');
    // For a text of blanks only, substr would throw if it were given npos as its start.
    if (first == std::wstring_view::npos) {
        return {};
    }
    // For "  ab " the first non-blank is at 2 and the last at 3, giving 3 - 2 + 1 = 2 characters.
    return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

}  // namespace

std::wstring TrimSpaces(std::wstring_view text) {
    return std::wstring(TrimmedView(text));
}

bool EqualTrimmedNoCase(std::wstring_view a, std::wstring_view b) {
    return foundation::EqualsAsciiNoCase(TrimmedView(a), TrimmedView(b));
}

void RemoveDuplicateNames(std::vector<std::wstring>& names) {
    std::vector<std::wstring> kept;
    kept.reserve(names.size());
    for (const auto& name : names) {
        // Compares with every name kept so far, so the work grows with the square of the list's
        // length.
        const bool seen =
            std::ranges::any_of(kept, [&](const std::wstring& other) { return EqualTrimmedNoCase(other, name); });
        if (!seen) {
            kept.push_back(TrimSpaces(name));
        }
    }
    names = std::move(kept);
}

// The name is not trimmed here: " echo" does not match.
bool IsEchoOrVoicesName(std::wstring_view name) {
    return foundation::EqualsAsciiNoCase(name, L"echo") || foundation::EqualsAsciiNoCase(name, L"voices");
}
