#pragma once

#include <memory>

#include "history/CHistoryItemStorage.h"

class CLogger;
class CStorageAccess;

namespace history {

// Reads the items of the rows of the access's statement, which the caller prepared and bound, in the query's
// order, appending them to `items`: a row whose item is cached and alive gives that object, any other row a new
// item of its Type (none for an unknown Type), which loads itself from the row, goes into the cache and loads its
// additional recipients. Holds the item cache from the first row on. A failing row is logged and left out; a
// failing query is logged and keeps the items read before it.
void QueryItems(CStorageAccess& access, CLogger* logger, HistoryItemList& items);
// The first item of the query; null when there is none.
std::shared_ptr<CHistoryItem> QueryFirstItem(CStorageAccess& access, CLogger* logger);

}  // namespace history
