/*
 * Turns a name into a contact id by the item's kind, asking the contact list only for channels and
 * deriving the key otherwise.
 */
#include "history/ResolveContactId.h"

#include "contacts/CBuddyListSnapshot.h"
#include "contacts/CGroup.h"
#include "history/CHistoryItem.h"

std::string ResolveContactId(BUDDY_::CBuddyListSnapshot& contacts, const CHistoryItem& item, const std::wstring& name) {
    if (!item.IsChannel()) {
        return BUDDY_::CItem::MakeBuddyKey(name);
    }
    if (auto found = contacts.FindGroup(name)) {
        return found->GetKey();
    }
    return BUDDY_::CItem::MakeChannelKey(name);
}
