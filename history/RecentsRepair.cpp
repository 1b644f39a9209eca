/*
 * Keeps the Recents table in step with Entries. RepairRecents collects the entries that have lost
 * their item, looks up the newest remaining item for each, and then updates or deletes the entry.
 * RebuildRecents does its work for all keys in one statement. Each step catches and logs its own
 * SQLite errors, so the caller learns nothing of a failure, and one entry that fails does not stop
 * the next.
 */
#include "history/RecentsRepair.h"

#include <cstdint>
#include <string>
#include <vector>

#include "history/SqliteErrorLog.h"
#include "history/sqlite/SQLiteStatement.h"

namespace {

// The ids are read to the end before any entry is changed, so no query is still stepping through
// Recents while its rows are updated or deleted. After an error the ids read so far are still
// returned and repaired.
std::vector<std::string> EntriesWithoutItem(Kompex::SQLiteDatabase& database, CLogger* logger) {
    std::vector<std::string> recentIds;
    try {
        Kompex::SQLiteStatement statement(&database);
        statement.Prepare("SELECT RecentId FROM Recents WHERE HistoryId IS NULL");
        while (statement.FetchRow()) {
            recentIds.push_back(statement.GetColumnString(0));
        }
    } catch (const Kompex::SQLiteException& error) {
        history::LogSqliteError(logger, L"SQLite can't check recent items; RC %d, Info: %s", error);
    }
    return recentIds;
}

// The defaults, an empty id and time 0, mean that no item was found; PointOrRemove tests for them.
struct NewestItem {
    std::string historyId;
    std::int64_t timestamp = 0;
};

// False when the lookup failed.
bool FindNewestItem(Kompex::SQLiteDatabase& database, CLogger* logger, const std::string& recentId,
                    NewestItem& newest) {
    try {
        Kompex::SQLiteStatement statement(&database);
        statement.Prepare(
            "SELECT HistoryId,Timestamp FROM Entries WHERE RecentId=@rid ORDER BY Timestamp DESC LIMIT 1");
        statement.BindText(1, recentId);
        // Finding no row is a success too: `newest` keeps its defaults and the entry is then
        // deleted.
        if (statement.FetchRow()) {
            newest = {statement.GetColumnString(0), statement.GetColumnInt64(1)};
        }
        return true;
    } catch (const Kompex::SQLiteException& error) {
        history::LogSqliteError(logger, L"SQLite can't check recent item; RC %d, Info: %s", error);
        // Must differ from finding no row, or a failed query would make RepairRecents delete an
        // entry whose items still exist.
        return false;
    }
}

void PointOrRemove(Kompex::SQLiteDatabase& database, CLogger* logger, const std::string& recentId,
                   const NewestItem& newest) {
    try {
        Kompex::SQLiteStatement statement(&database);
        // Both values must be set, so an item stored with time 0 counts as none and the entry is
        // deleted.
        if (newest.timestamp != 0 && !newest.historyId.empty()) {
            statement.Prepare("UPDATE Recents SET HistoryId=@hid,Timestamp=@ts WHERE RecentId=@rid");
            // SQLite numbers named parameters by first appearance in the text: @hid is 1, @ts is
            // 2, @rid is 3. Reordering the SQL means renumbering the binds.
            statement.BindText(1, newest.historyId);
            statement.BindInteger64(2, newest.timestamp);
            statement.BindText(3, recentId);
        } else {
            statement.Prepare("DELETE FROM Recents WHERE RecentId=@rid");
            statement.BindText(1, recentId);
        }
        statement.Step();
    } catch (const Kompex::SQLiteException& error) {
        history::LogSqliteError(logger, L"SQLite can't update recent item; RC %d, Info: %s", error);
    }
}

}  // namespace

void history::RepairRecents(Kompex::SQLiteDatabase& database, CLogger* logger) {
    for (const std::string& recentId : EntriesWithoutItem(database, logger)) {
        NewestItem newest;
        if (FindNewestItem(database, logger, recentId, newest)) {
            PointOrRemove(database, logger, recentId, newest);
        }
    }
}

void history::RebuildRecents(Kompex::SQLiteDatabase& database, CLogger* logger) {
    try {
        Kompex::SQLiteStatement statement(&database);
        // With a single MAX(), SQLite takes the plain columns from the row that holds the maximum,
        // so HistoryId belongs to the newest item: of times 10, 30 and 20, the item of 30. Adding
        // another aggregate could break that. Keys with no items in Entries give no row here.
        statement.RunSql(
            "REPLACE INTO Recents (HistoryId,Timestamp,RecentId) SELECT HistoryId,MAX(Timestamp),RecentId FROM "
            "Entries WHERE RecentId IS NOT NULL GROUP BY RecentId;");
    } catch (const Kompex::SQLiteException& error) {
        LogSqliteError(logger, L"SQLite has failed to check recents integrity; RC %d, Info: %s", error);
    }
}
