#pragma once

#include <map>
#include <string>

class CCrosslinkMsgDetails;

namespace BUDDY_ {
class CItem;
}

namespace Kompex {
class SQLiteStatement;
}

namespace history {

// Whom an item without voice (a text, an alert, an image, a location) belongs to: the contact, channel or
// conversation, and the sender inside a channel with the names shown for them.
struct ItemPeer {
    // The contact item's name, display name and key.
    void TakeContact(const BUDDY_::CItem& item);

    // `Contact`, `ContactDisplayName` and `ContactId`.
    void BindContact(Kompex::SQLiteStatement& statement) const;
    void LoadContact(const Kompex::SQLiteStatement& row);
    // `AuthorInChannel` and `AuthorInChannelDisplayName`, each bound only when not empty; a kind binds and reads
    // them only for a received channel item.
    void BindAuthor(Kompex::SQLiteStatement& statement) const;
    void LoadAuthor(const Kompex::SQLiteStatement& row);

    // With an author: its shown name, " > " and the contact's display name or name; without: the contact's display
    // name, else its display name in `names`.
    std::wstring Title(const CCrosslinkMsgDetails* crosslink, const std::map<std::wstring, std::wstring>& names) const;

    std::wstring contact;
    std::wstring contactDisplayName;
    std::string contactId;
    std::wstring author;
    std::wstring authorDisplayName;
};

}  // namespace history
