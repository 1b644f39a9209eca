/*
 * Picks the name to show for a contact or for an author inside a channel, and tests a text for an
 * upper-cased search word.
 */
#include "history/ItemText.h"

#include "contacts/CCrosslinkMsgDetails.h"
#include "foundation/vocabulary/CaseFold.h"
#include "platform/system/CharCase.h"

namespace history {

std::wstring DisplayNameOf(const std::map<std::wstring, std::wstring>& names, const std::wstring& name) {
    // The map compares keys exactly, so an unfolded name with capitals would miss its entry.
    const auto found = names.find(foundation::FoldCase(name));
    return found != names.end() ? found->second : name;
}

std::wstring ShownAuthorName(const CCrosslinkMsgDetails* crosslink, const std::wstring& authorDisplayName,
                             const std::wstring& author, const std::map<std::wstring, std::wstring>& names) {
    if (crosslink) {
        // Crosslink details decide even when the display name is empty; `names` isn't consulted
        // then.
        return crosslink->FormatSender(authorDisplayName);
    }
    return authorDisplayName.empty() ? DisplayNameOf(names, author) : authorDisplayName;
}

bool ContainsUpper(const std::wstring& text, const std::wstring& upperNeedle) {
    std::wstring upper = text;
    plat::CharUpperW(upper);
    return upper.find(upperNeedle) != std::wstring::npos;
}

}  // namespace history
