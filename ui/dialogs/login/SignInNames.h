#pragma once

#include <set>
#include <string>
#include <vector>

namespace dialogs {

// The user-name list of the sign-in panel: the user name first when it has one, then the other names in their
// order, empty ones left out, each name once (compared trimmed and without regard to case, the first kept,
// trimmed). A fill from the controller keeps at most kMaxFilledNames; the Sign in button's rebuild keeps all.
constexpr std::size_t kMaxFilledNames = 10;

std::vector<std::wstring> NamesForFill(const std::wstring& userName, const std::set<std::wstring>& savedUsers);
std::vector<std::wstring> NamesForSignIn(const std::wstring& userName, const std::vector<std::wstring>& listed);

}  // namespace dialogs
