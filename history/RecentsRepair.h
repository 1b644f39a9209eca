#pragma once

class CLogger;

namespace Kompex {
class SQLiteDatabase;
}

namespace history {

// After deletes: every recents entry whose item was deleted points at the newest remaining item of its recents key,
// or goes when there is none.
void RepairRecents(Kompex::SQLiteDatabase& database, CLogger* logger);
// At each load: every recents key points at its newest item.
void RebuildRecents(Kompex::SQLiteDatabase& database, CLogger* logger);

}  // namespace history
