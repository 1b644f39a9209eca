#pragma once

#include <string>

class CHistoryItem;

namespace BUDDY_ {
class CBuddyListSnapshot;
}

// The contact id of a history item's contact or channel `name`: for a channel item the id of the item the contact
// list finds by that name, else the channel key of the name; for an item of one contact its contact key.
std::string ResolveContactId(BUDDY_::CBuddyListSnapshot& contacts, const CHistoryItem& item, const std::wstring& name);
