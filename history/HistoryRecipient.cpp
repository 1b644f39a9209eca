/*
 * Tells plain contacts from other recipients and gives recipient sets their order.
 */
#include "history/HistoryRecipient.h"

#include "contacts/CItem.h"
#include "foundation/vocabulary/CaseFold.h"

bool HistoryRecipient::IsChannel() const {
    return Id != BUDDY_::CItem::MakeBuddyKey(Name);
}

bool HistoryRecipientLess::operator()(const HistoryRecipient& a, const HistoryRecipient& b) const {
    if (a.Id.empty() != b.Id.empty()) {
        return a.Id.empty();
    }
    // Neither has an id here, so names differing only in case count as duplicates in the set.
    if (a.Id.empty()) {
        return CompareNoCase(a.Name, b.Name) < 0;
    }
    return a.Id < b.Id;
}
