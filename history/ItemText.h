#pragma once

#include <map>
#include <string>

class CCrosslinkMsgDetails;

namespace history {

// The display name of a contact `name` in a map from case-folded names to display names; a missing name shows as
// itself.
std::wstring DisplayNameOf(const std::map<std::wstring, std::wstring>& names, const std::wstring& name);
// The name an item's title shows for the author inside a channel: the crosslink details' form of the display name
// for a message from a linked network (`crosslink` may be null), else the display name, else the author's display
// name in `names`.
std::wstring ShownAuthorName(const CCrosslinkMsgDetails* crosslink, const std::wstring& authorDisplayName,
                             const std::wstring& author, const std::map<std::wstring, std::wstring>& names);
// Whether the upper-cased `text` contains `upperNeedle`, which the history search upper-cases once.
bool ContainsUpper(const std::wstring& text, const std::wstring& upperNeedle);

}  // namespace history
