#pragma once

#include <memory>

class CHistoryItem;
class CLogger;
class CStorageAccess;

namespace THREAD_MISC {
class CLock;
}

namespace history {

// Inserts (or replaces) the item's row on the access's database as AddItem does: under `insertLock` the item binds
// the shared insert statement, which is executed and always left reset and cleared; then the rows of its
// additional recipients; then the item goes into the cache. A failing insert writes no recipients and keeps the
// item out of the cache; it is logged with `failure` (a format of the result code and the wrapper's text). Gives
// whether the row was written.
bool InsertItem(CStorageAccess& access, THREAD_MISC::CLock& insertLock, CLogger* logger,
                const std::shared_ptr<CHistoryItem>& item,
                const wchar_t* failure = L"SQLite can't add new history item; RC %d, Info: %s");
// Rewrites the item's row through the shared update statement under `updateLock`, always left reset and cleared.
bool UpdateItemRow(CStorageAccess& access, THREAD_MISC::CLock& updateLock, CLogger* logger, const CHistoryItem& item);

}  // namespace history
