/*
 * Builds a short title from the participants' names for a conversation that has none of its own.
 */
#include "contacts/AdHocDefaultName.h"

#include "contacts/CItem.h"
#include "foundation/vocabulary/TextConvert.h"

namespace BUDDY_ {

namespace {

constexpr std::size_t kNamesShown = 3;

}  // namespace

std::wstring MakeAdHocDefaultName(const std::set<std::string>& participants, std::wstring_view userName) {
    const std::string userKey = CItem::MakeBuddyKey(userName);
    std::wstring text;
    std::size_t shown = 0;
    for (const std::string& participant : participants) {
        if (shown == kNamesShown) {
            break;
        }
        const std::wstring name = Utf8ToWide(participant);
        if (CItem::MakeBuddyKey(name) == userKey) {
            continue;
        }
        if (shown > 0) {
            text += L", ";
        }
        text += name;
        ++shown;
    }
    // Five participants with the user among them show three names and " + 2"; the user and one
    // other show that name and " + 1".
    if (participants.size() > shown) {
        text += L" + " + std::to_wstring(participants.size() - shown);
    }
    return text;
}

}  // namespace BUDDY_
