/*
 * Builds the sign-in name lists through one helper that puts the current user name ahead of the
 * others, so that it is the spelling kept when duplicates are removed.
 */
#include "ui/dialogs/login/SignInNames.h"

#include "contacts/vocabulary/NameTexts.h"

namespace dialogs {

namespace {

template <class Names>
std::vector<std::wstring> Merged(const std::wstring& userName, const Names& others) {
    std::vector<std::wstring> names;
    if (!userName.empty()) {
        names.push_back(userName);
    }
    for (const std::wstring& name : others) {
        if (!name.empty()) {
            names.push_back(name);
        }
    }
    RemoveDuplicateNames(names);
    return names;
}

}  // namespace

std::vector<std::wstring> NamesForFill(const std::wstring& userName, const std::set<std::wstring>& savedUsers) {
    std::vector<std::wstring> names = Merged(userName, savedUsers);
    // Cut after the duplicates are gone, so they take up no places; the user name stands first and
    // survives the cut.
    if (names.size() > kMaxFilledNames) {
        names.resize(kMaxFilledNames);
    }
    return names;
}

std::vector<std::wstring> NamesForSignIn(const std::wstring& userName, const std::vector<std::wstring>& listed) {
    return Merged(userName, listed);
}

}  // namespace dialogs
