/*
 * Vacuums, backs up, restores and inspects the history database. A maintenance run switches the
 * store to an in-memory copy that holds the recents, works on the file and switches back:
 * RunMaintenance calls CreateTempDb, then Vacuum or CopyDatabaseFile, then LeaveTempDb. After a
 * vacuum or a backup the copy's items are written to the file; after a restore the copy is dropped
 * and the history reloaded. The switches happen under the store lock, the long file work between
 * them does not. GetStatistics and CheckIntegrity stand apart and query the current database.
 */
#include <sqlite3.h>

#include <algorithm>

#include "client/CClient.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/CCachedHistoryItems.h"
#include "history/CHistoryItem.h"
#include "history/CHistoryItemsStorgeSqlite.h"
#include "history/CProtectedDB.h"
#include "history/CStorageAccess.h"
#include "history/IntegrityCheck.h"
#include "history/ItemQuery.h"
#include "history/ItemWrites.h"
#include "history/SqliteErrorLog.h"
#include "history/sqlite/SQLiteStatement.h"
#include "history/sqlite/SqliteSetup.h"

namespace {

constexpr char kBackupSuffix[] = ".bak";

const char* ProgressKey(MaintenanceWorker::Kind kind) {
    switch (kind) {
        case MaintenanceWorker::kVacuum:
            return "storage_vac";
        case MaintenanceWorker::kBackup:
            return "storage_bak";
        default:
            return "storage_rest";
    }
}

// The suffix follows the full name, extension included: "a.db" gives "a.db.bak".
std::string BackupName(const std::string& name) {
    std::string backup(name);
    return backup.append(kBackupSuffix);
}

// An empty list gives 0, so in CarryOver an item with any later time counts as newer.
std::uint64_t NewestTime(const HistoryItemList& items) {
    std::uint64_t newest = 0;
    for (const auto& item : items) {
        newest = std::max(newest, item->GetTime().value);
    }
    return newest;
}

}  // namespace

void CHistoryItemsStorgeSqlite::StartVacuum() {
    StartMaintenance(MaintenanceWorker::kVacuum);
}

void CHistoryItemsStorgeSqlite::StartBackup() {
    StartMaintenance(MaintenanceWorker::kBackup);
}

void CHistoryItemsStorgeSqlite::StartRestore() {
    StartMaintenance(MaintenanceWorker::kRestore);
}

// Maintenance works on the file alone; on an in-memory database (history off, another maintenance, no file at all)
// there is nothing to compact and nothing that may replace the backup.
void CHistoryItemsStorgeSqlite::StartMaintenance(MaintenanceWorker::Kind kind) {
    if (IsFileDatabaseCurrent()) {
        m_maintenance.Start(
            kind, [this](MaintenanceWorker::Kind running) { RunMaintenance(running); },
            [this] { m_client->OnStorageMaintenanceProgress(false, 100, std::string()); });
    }
}

void CHistoryItemsStorgeSqlite::RunMaintenance(MaintenanceWorker::Kind kind) {
    m_client->OnStorageMaintenanceProgress(true, 0, ProgressKey(kind));
    CreateTempDb();
    if (kind == MaintenanceWorker::kVacuum) {
        Vacuum();
    } else {
        CopyDatabaseFile(kind == MaintenanceWorker::kBackup);
    }
    // The first argument is false for all three kinds, so the whole copy is carried over, not just
    // its recents. A restore asks for a reload instead, since the file's content has been
    // replaced.
    LeaveTempDb(false, kind == MaintenanceWorker::kRestore);
}

void CHistoryItemsStorgeSqlite::CreateTempDb() {
    LogTag(m_logger, kLogTagHistory, kLogInfo, L"Sqlite: create temp db");
    std::shared_ptr<CProtectedDB> copy;
    try {
        copy = Protect(NewMemoryDatabase());
    } catch (const Kompex::SQLiteException& error) {
        LogTag(m_logger, kLogTagHistory, kLogError, L"SQLite can't create new db: %s", SqliteErrorInfo(error));
        // Nothing has been switched at this point; LeaveTempDb notices that through
        // IsSecondCurrent and returns early.
        return;
    }
    {
        // Held from reading the recents until the copy is filled, so that nobody who takes this
        // lock meets a half-filled copy.
        std::unique_lock lock(m_databases.Lock());
        HistoryItemList recents;
        // Read before the switch, because afterwards the current database is the still empty copy.
        if (CStorageAccess current(m_databases.Current()); current) {
            recents = RecentsItems(current);
        }
        m_databases.MakeSecondCurrent(copy);
        CStorageAccess target(copy);
        for (const auto& item : recents) {
            history::InsertItem(target, m_insertLock, m_logger, item);
        }
    }
    LogTag(m_logger, kLogTagHistory, kLogInfo, L"Sqlite: tempdb created ok, recents list imported");
}

void CHistoryItemsStorgeSqlite::LeaveTempDb(bool recentsOnly, bool reload) {
    std::shared_ptr<CProtectedDB> copy;
    HistoryItemList fileRecents;
    {
        std::unique_lock lock(m_databases.Lock());
        if (!m_databases.IsSecondCurrent()) {
            return;
        }
        // This reference keeps the copy alive for CarryOver, which runs after the lock is
        // released.
        copy = m_databases.Second();
        // Read before the file becomes current again: items written to it later would raise the
        // newest time that CarryOver compares with, and newer recents of the copy would be left
        // out.
        if (CStorageAccess file(m_databases.Primary()); file && recentsOnly) {
            fileRecents = RecentsItems(file);
        }
        // Must come before CarryOver, which writes to whatever database is current.
        m_databases.MakePrimaryCurrent();
    }
    if (reload) {
        if (m_reloadHistory) {
            m_reloadHistory();
        }
    } else {
        CarryOver(copy, recentsOnly, fileRecents);
    }
    std::unique_lock lock(m_databases.Lock());
    m_databases.ReleaseSecond();
}

// Adds the items of the in-memory copy to the file database as AddItem does: all of them, or only the recents
// newer than the file's newest recents.
void CHistoryItemsStorgeSqlite::CarryOver(const std::shared_ptr<CProtectedDB>& from, bool recentsOnly,
                                          const HistoryItemList& fileRecents) {
    HistoryItemList items;
    {
        CStorageAccess copy(from);
        if (recentsOnly) {
            items = RecentsItems(copy);
        } else {
            try {
                // QueryItems runs the statement prepared here, so the two calls must stay in this
                // order on the same access.
                copy.Statement().Prepare("SELECT * FROM Entries");
                history::QueryItems(copy, m_logger, items);
            } catch (const Kompex::SQLiteException& error) {
                history::LogSqliteError(m_logger, L"SQLite can't get recents history item; RC %d, Info: %s", error);
            }
        }
    }
    // The comparison below is strict: with a newest time of 500 in the file, a recent at 500 stays
    // out and one at 501 goes in. Without recentsOnly the value is not consulted.
    const std::uint64_t newest = recentsOnly ? NewestTime(fileRecents) : 0;
    CStorageAccess file(m_databases);
    for (const auto& item : items) {
        if (file && (!recentsOnly || item->GetTime().value > newest)) {
            // The items can include the recents that CreateTempDb took from the file, so
            // InsertItem may meet ids the file already holds.
            history::InsertItem(file, m_insertLock, m_logger, item);
        }
    }
}

// Without the store lock: meanwhile every other operation runs on the in-memory copy, or the store is closing.
void CHistoryItemsStorgeSqlite::Vacuum() {
    // Asks for the primary database by name, as the current one is the in-memory copy during
    // maintenance.
    CStorageAccess file(m_databases, CStorageAccess::Kind::Primary);
    if (!file || !IsPrimaryFile()) {
        return;
    }
    try {
        file.Statement().RunSql("VACUUM");
    } catch (const Kompex::SQLiteException& error) {
        history::LogSqliteError(m_logger, L"SQLite has failed to rebuild the db; RC %d, Info: %s", error);
        // Leaves before the maintenance info is saved, so a failed rebuild does not count as the
        // last maintenance in GetStatistics.
        return;
    }
    m_schema.SaveMaintenanceInfo(file.Database());
}

// The flag sets the direction: true copies the file database into the backup, false copies the
// backup over the file database.
void CHistoryItemsStorgeSqlite::CopyDatabaseFile(bool backup) {
    const std::string backupName = BackupName(DatabaseName());
    CStorageAccess file(m_databases, CStorageAccess::Kind::Primary);
    if (!file) {
        return;
    }
    if (!backup && !m_folder.HoldsFile(backupName)) {
        LogTag(m_logger, kLogTagHistory, kLogError, L"SQLite has failed to open the backup file '%s'",
               (m_folder.Path() / backupName).wstring());
        return;
    }
    const int code = backup
                         ? m_files.CopyInto(file.Database(), backupName, HistoryDatabaseFiles::SourceCheck::Unchecked)
                         : RestoreFrom(backupName, file.Database());
    if (!backup && code == SQLITE_OK) {
        // The cached items describe rows that the restore has replaced, and FindItem asks the
        // cache before the database. After a failed restore the cache is kept.
        file.HoldCache().Clear();
    }
    LogTag(m_logger, kLogTagHistory, code != SQLITE_OK ? kLogError : kLogInfo, L"SQLite has finished %s; RC %d",
           backup ? L"backup" : L"restore", code);
}

// A backup that fails the integrity check is not copied: it would replace a sound history with a damaged one.
int CHistoryItemsStorgeSqlite::RestoreFrom(const std::string& backupName, Kompex::SQLiteDatabase& destination) {
    try {
        const auto source = m_files.Connect(backupName);
        const history::IntegrityReport check = history::CheckIntegrity(*source);
        if (!check.IsSound()) {
            LogTag(m_logger, kLogTagHistory, kLogError,
                   L"SQLite: the backup fails its integrity check (%s); not restored",
                   Utf8ToWide(check.ran ? check.text : check.error));
            // A check that ran and found damage gives SQLITE_CORRUPT; one that could not run gives
            // its own error code. Either way the caller sees a code other than SQLITE_OK and keeps
            // its cache.
            return check.ran ? SQLITE_CORRUPT : check.code;
        }
        return history::BackupSqliteDatabase(*source, destination);
    } catch (const Kompex::SQLiteException& error) {
        LogTag(m_logger, kLogTagHistory, kLogError, L"SQLite has failed to open the backup file '%s'",
               (m_folder.Path() / backupName).wstring());
        return error.GetCode();
    }
}

bool CHistoryItemsStorgeSqlite::GetStatistics(HistoryStatistics& statistics) {
    CStorageAccess access(m_databases);
    // During maintenance the current database is a partial copy whose totals would mislead. With
    // history disabled the in-memory database is the store itself, so its figures are wanted.
    if (!access || (m_databases.IsSecondCurrent() && !m_historyDisabled)) {
        return false;
    }
    statistics = HistoryStatistics();
    bool complete = true;
    // Runs one query and stores the first column of its first row. A failure is logged and makes
    // the result false, but the remaining queries still run, so the statistics may be partly
    // filled.
    const auto read = [&](const char* sql, const wchar_t* failure, std::uint64_t* field) {
        try {
            Kompex::SQLiteStatement& statement = access.Statement();
            statement.Prepare(sql);
            // FetchRow must stay on the left: it is what executes the statement, and ANALYZE
            // passes no field.
            if (statement.FetchRow() && field) {
                *field = static_cast<std::uint64_t>(statement.GetColumnInt64(0));
            }
        } catch (const Kompex::SQLiteException& error) {
            history::LogSqliteError(m_logger, failure, error);
            complete = false;
        }
    };
    // TOTAL gives 0.0 over an empty table where SUM would give NULL; the value is read back as an
    // integer.
    read("SELECT TOTAL(Duration) FROM Entries", L"SQLite has failed to get db storage size. RC %d, info: %s",
         &statistics.TotalDuration);
    read("SELECT COUNT(1) FROM Entries", L"SQLite has failed to get db records count. RC %d, info: %s",
         &statistics.RecordCount);
    read("SELECT GenerationId FROM Version WHERE TableName='MaintenanceTimestamp'",
         L"SQLite has failed to get db defrag date. RC %d, info: %s", &statistics.LastMaintenance);
    read("ANALYZE", L"SQLite has failed to analyze db. RC %d, info: %s", nullptr);
    std::int64_t backupTime = 0;
    // A missing backup leaves the field at its initial value and does not make the result false.
    if (m_folder.GetFileTime(BackupName(m_databaseName), &backupTime)) {
        statistics.LastBackup = static_cast<std::uint64_t>(backupTime);
    }
    return complete;
}

std::wstring CHistoryItemsStorgeSqlite::CheckIntegrity() {
    CStorageAccess access(m_databases);
    if (!access) {
        return L"Unknown failure";
    }
    const history::IntegrityReport check = history::CheckIntegrity(access.Database());
    // A check that ran returns its own text, whether good or bad; one that could not run returns
    // its error, or a general phrase when the error is empty.
    if (check.ran) {
        return Utf8ToWide(check.text);
    }
    return check.error.empty() ? L"Unknown failure" : Utf8ToWide(check.error);
}
