/*
 * Sifts a search's result down to the messages of one contact, applying one predicate to each item
 * and sharing ownership of the kept ones with the result list.
 */
#include "ui/dialogs/gain/GainTestCandidates.h"

#include "foundation/vocabulary/CaseFold.h"
#include "history/CHistoryItem.h"

namespace dialogs {

bool IsGainTestCandidate(const CHistoryItem& item, const std::wstring& contactName) {
    return item.IsAudio() && item.IsIncoming() && !item.IsInProgress() &&
           IsEqualNoCase(item.GetContactName(), contactName);
}

std::deque<std::shared_ptr<CHistoryItem>> GainTestCandidates(const HistoryItemList& found,
                                                             const std::wstring& contactName) {
    std::deque<std::shared_ptr<CHistoryItem>> candidates;
    for (const auto& item : found) {
        // A null entry is dropped before it would be dereferenced.
        if (item && IsGainTestCandidate(*item, contactName)) {
            candidates.push_back(item);
        }
    }
    return candidates;
}

}  // namespace dialogs
