#pragma once

#include <json/value.h>

#include <cstdint>
#include <map>
#include <string>

namespace BUDDY_ {

// A change of the contact list that the network pushes ("add_contact", "remove_contact", "block_contact",
// "unblock_contact", "edit_buddy_list"), as the optimistic-edit manager reads it to recognise the echo of its own
// edit or to apply someone else's.
struct BuddyListCommand {
    // The list's change stamp after the edit; 0 when the command gives none.
    std::uint32_t clts = 0;
    // The edit is about a channel rather than a contact.
    bool channel = false;
    // Converted and trimmed; empty when the command names nobody.
    std::wstring name;
    // The command's name as received.
    std::string command;
    // "edit_buddy_list" only: the members of "value" that are texts, booleans ("1", "0") or integers (decimal).
    std::map<std::string, std::string> values;
};

// The record of a contact edit: everything but the value map.
BuddyListCommand ContactEditCommand(const Json::Value& command);
// The record of "edit_buddy_list", with the value map.
BuddyListCommand BuddyListEditCommand(const Json::Value& command);

}  // namespace BUDDY_
