/*
 * Collects the unread incoming rows of the database into one group per contact and then hands
 * those groups to the contact list. The two steps share nothing but the returned vector, so the
 * database work is over before the contact list is touched.
 */
#include "history/UnreadReferences.h"

#include <map>

#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/SqliteErrorLog.h"
#include "history/sqlite/SQLiteStatement.h"

std::vector<history::ContactUnread> history::ReadUnreadItems(Kompex::SQLiteDatabase& database, CLogger* logger) {
    std::map<std::string, ContactUnread> byContact;
    try {
        Kompex::SQLiteStatement rows(&database);
        rows.Prepare("SELECT HistoryId,ContactId,Contact,Channel FROM Entries WHERE Incoming=1 AND Read=0");
        while (rows.FetchRow()) {
            const std::string contactId = rows.GetColumnString(1);
            // Only a contact's first row makes a group and sets its name and channel flag; rows of
            // contacts a, b, a give two groups, the first with two ids.
            auto [entry, made] = byContact.try_emplace(contactId);
            if (made) {
                entry->second = {contactId, Utf8ToWide(rows.GetColumnString(2)), rows.GetColumnBool(3), {}};
            }
            entry->second.historyIds.push_back(rows.GetColumnString(0));
        }
    } catch (const Kompex::SQLiteException& error) {
        LogSqliteError(logger, L"SQLite can't fetch unread items; RC %d, Info: %s", error);
    }
    std::vector<ContactUnread> unread;
    // The map hands the groups over in contact id order, whatever the row order was.
    for (auto& [contactId, entry] : byContact) {
        unread.push_back(std::move(entry));
    }
    return unread;
}

void history::ApplyUnreadReferences(BUDDY_::CBuddyList& contacts, const std::vector<ContactUnread>& unread,
                                    bool historyDisabled) {
    for (const ContactUnread& entry : unread) {
        const auto item = contacts.FindOrMakeItem(entry.contactId, entry.name, entry.channel);
        // The cast gives null for a missing item or one that is no CBuddy. The mark does not
        // depend on historyDisabled; only the references below do.
        if (const auto buddy = std::dynamic_pointer_cast<BUDDY_::CBuddy>(item); buddy && !buddy->IsInList()) {
            buddy->SetHasNewMessage();
        }
        if (item && !historyDisabled) {
            contacts.AddHistoryMessageRefs(item, entry.historyIds);
        }
    }
}
