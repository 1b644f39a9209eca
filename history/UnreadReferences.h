#pragma once

#include <memory>
#include <string>
#include <vector>

class CLogger;

namespace BUDDY_ {
class CBuddyList;
}

namespace Kompex {
class SQLiteDatabase;
}

namespace history {

// The unread received items of one contact, channel or conversation.
struct ContactUnread {
    std::string contactId;
    // The name and channel flag of the contact's first unread row.
    std::wstring name;
    bool channel = false;
    std::vector<std::string> historyIds;
};

// The unread received items of the database, grouped by contact id. A failure is logged and gives what was read.
std::vector<ContactUnread> ReadUnreadItems(Kompex::SQLiteDatabase& database, CLogger* logger);

// Tells the contact list about them: an item outside the list gets its new-message mark and, unless history is
// off, every contact's item gets the ids as its unread references. Called without the database held.
void ApplyUnreadReferences(BUDDY_::CBuddyList& contacts, const std::vector<ContactUnread>& unread,
                           bool historyDisabled);

}  // namespace history
