/*
 * Carries the names an item belongs to between a contact object, a database row and a title. Wide
 * texts are stored as UTF-8 and turned back on loading, while the key is stored as it is. Contact
 * and author are bound and loaded separately, so that an item without an author can skip the
 * author columns.
 */
#include "history/ItemPeer.h"

#include "contacts/CItem.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/EntryColumns.h"
#include "history/ItemText.h"
#include "history/sqlite/SQLiteStatement.h"

namespace history {

void ItemPeer::TakeContact(const BUDDY_::CItem& item) {
    contact = item.GetName();
    contactDisplayName = item.GetDisplayName();
    contactId = item.GetKey();
}

void ItemPeer::BindContact(Kompex::SQLiteStatement& statement) const {
    statement.BindText(ParameterOf(kColContact), WideToUtf8(contact));
    statement.BindText(ParameterOf(kColContactDisplayName), WideToUtf8(contactDisplayName));
    statement.BindText(ParameterOf(kColContactId), contactId);
}

void ItemPeer::LoadContact(const Kompex::SQLiteStatement& row) {
    contact = Utf8ToWide(row.GetColumnString(kColContact));
    contactDisplayName = Utf8ToWide(row.GetColumnString(kColContactDisplayName));
    contactId = row.GetColumnString(kColContactId);
}

// An empty name leaves its parameter as the statement had it, so this relies on bindings cleared
// beforehand.
void ItemPeer::BindAuthor(Kompex::SQLiteStatement& statement) const {
    if (!author.empty()) {
        statement.BindText(ParameterOf(kColAuthorInChannel), WideToUtf8(author));
    }
    if (!authorDisplayName.empty()) {
        statement.BindText(ParameterOf(kColAuthorInChannelDisplayName), WideToUtf8(authorDisplayName));
    }
}

void ItemPeer::LoadAuthor(const Kompex::SQLiteStatement& row) {
    author = Utf8ToWide(row.GetColumnString(kColAuthorInChannel));
    authorDisplayName = Utf8ToWide(row.GetColumnString(kColAuthorInChannelDisplayName));
}

std::wstring ItemPeer::Title(const CCrosslinkMsgDetails* crosslink,
                             const std::map<std::wstring, std::wstring>& names) const {
    if (author.empty()) {
        return contactDisplayName.empty() ? DisplayNameOf(names, contact) : contactDisplayName;
    }
    std::wstring title = ShownAuthorName(crosslink, authorDisplayName, author, names);
    title += L" > ";
    // Unlike the branch without an author, this one doesn't look the contact up in `names`: author
    // "Guest" in channel "News" without display names in the item gives the author's mapped name,
    // then " > News".
    title += contactDisplayName.empty() ? contact : contactDisplayName;
    return title;
}

}  // namespace history
