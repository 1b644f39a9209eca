#pragma once

#include <deque>
#include <memory>
#include <string>

#include "history/CHistoryItemStorage.h"

class CHistoryItem;

namespace dialogs {

// Whether a found item is a stored voice message of `contactName` that a gain test may play: a voice item received
// from that contact (the name compared without regard to case) and no longer being written. Whether it holds audio
// is learnt when it is loaded: an item read back from the store reports its audio as empty until then.
bool IsGainTestCandidate(const CHistoryItem& item, const std::wstring& contactName);

// The candidates among the items a history search found, in the search's order.
std::deque<std::shared_ptr<CHistoryItem>> GainTestCandidates(const HistoryItemList& found,
                                                             const std::wstring& contactName);

}  // namespace dialogs
