#pragma once

#include <string_view>

// "*" matches any run of characters and "?" any one character; everything else matches itself exactly. The
// matcher keeps a single restart point after the last star and never re-examines text it has passed, so some
// texts a full matcher would accept are refused: "aaab" does not match "*aab".
bool WildcardMatch(std::wstring_view text, std::wstring_view pattern);

// The search of list filters: true for an empty filter; otherwise the case-folded text must contain the filter,
// or, when the filter holds "*" or "?", match it as a pattern. The filter is used as given, so callers fold it
// first (FoldCase).
bool MatchFilterNoCase(std::wstring_view text, std::wstring_view filter);
