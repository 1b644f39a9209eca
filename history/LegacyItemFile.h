#pragma once

#include <string>
#include <string_view>

#include "history/CHistoryItemStorage.h"

namespace history {

// "<data user name>'s HistoryItems".
std::string LegacyItemFileName(const std::string& dataUserName);

// The items of a legacy item file's text: one JSON array of item objects, each read by the kind its "type" names
// ("ai", "ao", "ca", "im", "lc", "tm"); an element of another type, or that its kind cannot read, is left out.
// Text that is not such an array gives nothing. In ascending order of their times, items of one time as the file
// held them.
HistoryItemList ParseLegacyItems(std::string_view text);

}  // namespace history
