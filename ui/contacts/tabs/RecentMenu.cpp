/*
 * Gives the author's name only for an incoming audio item; an entry without an item gives none.
 */
#include "ui/contacts/tabs/RecentMenu.h"

#include "history/CHistoryItem.h"
#include "history/CRecentItem.h"

namespace contactsui {

std::wstring RecentMenuAuthor(const CRecentItem& entry) {
    const auto item = entry.GetItem();
    return item && item->IsAudio() && item->IsIncoming() ? item->GetAuthorName() : std::wstring();
}

}  // namespace contactsui
