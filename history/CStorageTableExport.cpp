/*
 * Empties the old `Storage` table into a caller's callback and removes it, in an order that lets a
 * failed run be repeated. `Run` first corrects the durations in `Entries`, which needs the table
 * still there, then reads it in pages sorted by `HistoryId`, and drops it only after the last
 * page. SQLite errors are caught in each step and logged; a failed export or drop ends in a false
 * result, while a failed duration update does not stop the export.
 */
#include "history/CStorageTableExport.h"

#include "history/SqliteErrorLog.h"
#include "history/sqlite/SQLiteDatabase.h"
#include "history/sqlite/SQLiteStatement.h"

namespace {

constexpr int kPageRows = 100;
// Sorts before every identifier the program makes.
constexpr char kFirstPageStart[] = " ";

}  // namespace

CStorageTableExport::CStorageTableExport(CLogger* logger) : m_logger(logger) {}

// The `&&` keeps `DropTable` from running after a failed page. The next run starts again at the
// first page, so `writePayload` can get the same `historyId` a second time and has to cope with
// that. An exception of another type than `SQLiteException` leaves `Run` and skips the drop too.
bool CStorageTableExport::Run(Kompex::SQLiteDatabase& database, const PayloadWriter& writePayload) const {
    if (HoldsPayloads(database)) {
        ClearDurationsWithoutPayload(database);
    }
    return ExportPages(database, writePayload) && DropTable(database);
}

// Every new database is made with an empty table and keeps its payloads in files from the start; only a table that
// holds payloads is one of the old format, where an item without a row here has no voice left.
bool CStorageTableExport::HoldsPayloads(Kompex::SQLiteDatabase& database) const {
    try {
        Kompex::SQLiteStatement statement(&database);
        statement.Prepare("SELECT 1 FROM Storage LIMIT 1");
        // One row is enough for the answer, even one with empty content. A failed read also
        // answers false, which leaves the durations as they are.
        return statement.FetchRow();
    } catch (const Kompex::SQLiteException& error) {
        history::LogSqliteError(m_logger, L"SQLite has failed to export history items; RC %d, Info: %s", error);
        return false;
    }
}

// The outer join finds entries with no `Storage` row: an entry of duration 3000 without one gets
// 0, one with a row keeps its 3000.
void CStorageTableExport::ClearDurationsWithoutPayload(Kompex::SQLiteDatabase& database) const {
    try {
        Kompex::SQLiteStatement statement(&database);
        statement.RunSql(
            "UPDATE Entries SET Duration=0 WHERE Duration>0 AND HistoryId IN (SELECT Entries.HistoryId FROM Entries "
            "LEFT OUTER JOIN Storage ON Entries.HistoryId=Storage.HistoryId WHERE Storage.HistoryId IS NULL)");
    } catch (const Kompex::SQLiteException& error) {
        history::LogSqliteError(
            m_logger, L"SQLite has failed to remove orphaned items missing the storage records; RC %d, Info: %s",
            error);
    }
}

bool CStorageTableExport::ExportPages(Kompex::SQLiteDatabase& database, const PayloadWriter& writePayload) const {
    try {
        Kompex::SQLiteStatement page(&database);
        page.Prepare("SELECT Content,HistoryId FROM Storage WHERE HistoryId>@hid ORDER BY HistoryId ASC LIMIT @rows");
        std::string start = kFirstPageStart;
        for (;;) {
            page.BindText(1, start);
            page.BindInteger(2, kPageRows);
            int rows = 0;
            while (page.FetchRow()) {
                ++rows;
                // The start moves on with each row, also one without content, so the next page
                // begins after the last row read.
                start = page.GetColumnString(1);
                ExportRow(page, start, writePayload);
            }
            // A short page is the last: 250 rows come as 100, 100 and 50. With exactly 200, a
            // third page of 0 rows ends the loop.
            if (rows < kPageRows) {
                return true;
            }
            // SQLite refuses new bindings on a statement that has been stepped and not reset.
            page.ResetStatement();
        }
    } catch (const Kompex::SQLiteException& error) {
        history::LogSqliteError(m_logger, L"SQLite has failed to export history items; RC %d, Info: %s", error);
        return false;
    }
}

void CStorageTableExport::ExportRow(const Kompex::SQLiteStatement& page, const std::string& historyId,
                                    const PayloadWriter& writePayload) {
    const auto* bytes = static_cast<const std::uint8_t*>(page.GetColumnBlob(0));
    const int size = page.GetColumnBytes(0);
    // SQLite gives a null pointer for an empty blob. Its bytes last only until the next step of
    // the statement, hence the copy into a vector.
    if (bytes && size > 0) {
        writePayload(historyId, std::vector<std::uint8_t>(bytes, bytes + size));
    }
}

bool CStorageTableExport::DropTable(Kompex::SQLiteDatabase& database) const {
    try {
        Kompex::SQLiteStatement statement(&database);
        // The paging statement is gone by now, as it was local to `ExportPages`; SQLite would not
        // drop a table that a running SELECT still reads.
        statement.RunSql("DROP TABLE Storage");
        return true;
    } catch (const Kompex::SQLiteException& error) {
        history::LogSqliteError(m_logger, L"SQLite has failed to drop the storage table; RC %d, Info: %s", error);
        return false;
    }
}
