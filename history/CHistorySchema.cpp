/*
 * Issues the SQL that sets up a new history database or brings an existing one up to date. A new
 * one gets tables, version rows, recents and indices; an existing one is probed through
 * sqlite_master and its Version table, and only what is missing or outdated is touched. Each step
 * makes its own statement inside its own try block, so an SQLite exception ends that step alone.
 * The order matters, since version rows and indices need their tables first. The Version table
 * also holds the maintenance record written after a compaction.
 */
#include "history/CHistorySchema.h"

#include "foundation/Clocks.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/SqliteErrorLog.h"
#include "history/sqlite/SQLiteDatabase.h"
#include "history/sqlite/SQLiteStatement.h"

using namespace history_schema;

namespace {

// Writes one version row with a prepared version insert or replace.
void WriteVersion(Kompex::SQLiteStatement& statement, int version, const char* table) {
    // Both the insert and the replace text must therefore take the version as first parameter and
    // the table name as second.
    statement.BindInteger(1, version);
    statement.BindText(2, table);
    statement.Step();
}

// The difference is narrowed to int for the %d in the log texts, which is enough for about 24
// days.
int ElapsedMs(std::uint64_t startTick) {
    return static_cast<int>(GetTickCount64Ms() - startTick);
}

}  // namespace

// The logger is kept as a bare pointer and not owned, so it must outlive this object.
CHistorySchema::CHistorySchema(CLogger* logger, std::uint32_t programVersionNumber)
    : m_logger(logger), m_programVersionNumber(programVersionNumber) {}

void CHistorySchema::CreateSchema(Kompex::SQLiteDatabase& database) const {
    CreateTables(database);
    InsertVersions(database);
    CreateRecentsTable(database);
    // Indices come last because SQLite can only index a table that exists.
    for (const IndexSpec& index : kIndices) {
        CreateIndex(database, index);
    }
}

void CHistorySchema::CreateTables(Kompex::SQLiteDatabase& database) const {
    try {
        Kompex::SQLiteStatement statement(&database);
        // RunSql throws on failure, so the statements after a failed one are skipped.
        for (const std::string& sql : CreateTablesSql()) {
            statement.RunSql(sql);
        }
    } catch (const Kompex::SQLiteException& error) {
        history::LogSqliteError(m_logger, L"SQLite can't db table. RC %d, info: %s", error);
    }
}

void CHistorySchema::InsertVersions(Kompex::SQLiteDatabase& database) const {
    try {
        Kompex::SQLiteStatement statement(&database);
        statement.Prepare(InsertVersionSql());
        WriteVersion(statement, kEntriesVersion, kEntries);
        // SQLite refuses new values on a statement that has been stepped until it is reset, so the
        // second row could not be bound without this.
        statement.ResetStatement();
        WriteVersion(statement, kRecipientsVersion, kAdditionalRecipients);
    } catch (const Kompex::SQLiteException& error) {
        history::LogSqliteError(m_logger, L"SQLite can't init db version. RC %d, info: %s", error);
    }
}

void CHistorySchema::CreateRecentsTable(Kompex::SQLiteDatabase& database) const {
    try {
        Kompex::SQLiteStatement statement(&database);
        for (const std::string& sql : CreateRecentsSql()) {
            statement.RunSql(sql);
        }
        // Reached only when all the recents statements succeeded, so a table that could not be
        // made gets no version row. CheckSchema relies on this method too, when it adds the table
        // to an older database.
        statement.Prepare(InsertVersionSql());
        WriteVersion(statement, kRecentsVersion, kRecents);
    } catch (const Kompex::SQLiteException& error) {
        history::LogSqliteError(m_logger, L"SQLite has failed to create recents table. RC %d, info: %s", error);
    }
}

void CHistorySchema::CreateIndex(Kompex::SQLiteDatabase& database, const IndexSpec& index) const {
    // The try block covers a single index, so one that cannot be made does not keep the others
    // from being tried.
    try {
        Kompex::SQLiteStatement statement(&database);
        statement.RunSql(CreateIndexSql(index));
    } catch (const Kompex::SQLiteException& error) {
        history::LogSqliteError(m_logger, L"SQLite has failed to create index %s. RC %d, info: %s", error,
                                Utf8ToWide(index.name));
    }
}

void CHistorySchema::CheckSchema(Kompex::SQLiteDatabase& database,
                                 const CStorageTableExport::PayloadWriter& writePayload) const {
    // Comes before the index loop, since one of the indices belongs to the recents table, and
    // before CheckVersions, which then finds the version row just written.
    if (!Exists(database, "table", kRecents)) {
        CreateRecentsTable(database);
    }
    // kEmergencyIdIndex is left out: an older Entries table may lack its column until
    // UpgradeEntriesTable adds it, and the index is made there.
    for (const IndexSpec& index : {kContactIdIndex, kTimestampIndex, kRecentsHistoryIdIndex}) {
        if (!Exists(database, "index", index.name)) {
            CreateIndex(database, index);
        }
    }
    const int entriesVersion = CheckVersions(database);
    if (entriesVersion < kEntriesVersion) {
        UpgradeEntriesTable(database, entriesVersion);
    }
    // An old payload table is recognised by its mere presence, not by a version number. Once it is
    // gone, this step costs one lookup per open.
    if (Exists(database, "table", kStorage)) {
        ExportStorageTable(database, writePayload);
    }
}

// A failed lookup counts as not found.
bool CHistorySchema::Exists(Kompex::SQLiteDatabase& database, const char* type, const char* name) const {
    try {
        Kompex::SQLiteStatement statement(&database);
        statement.Prepare("SELECT 1 FROM sqlite_master WHERE type=@type AND name=@name");
        statement.BindText(1, type);
        statement.BindText(2, name);
        return statement.FetchRow();
    } catch (const Kompex::SQLiteException& error) {
        history::LogSqliteError(m_logger, L"SQLite can't check schema. RC %d, info: %s", error);
        // For the recents table or an index this makes CheckSchema try to create it, and a failure
        // there is just logged. For the storage table it puts the export off to a later open.
        return false;
    }
}

// A database whose versions cannot be read is taken to be current.
int CHistorySchema::CheckVersions(Kompex::SQLiteDatabase& database) const {
    // Stays at the current version if the table has no row for Entries, so no upgrade is started
    // then.
    int entriesVersion = kEntriesVersion;
    try {
        Kompex::SQLiteStatement statement(&database);
        statement.Prepare("SELECT * FROM Version");
        while (statement.FetchRow()) {
            const std::string table = statement.GetColumnString("TableName");
            // The filter is needed because Version also holds the maintenance rows, and LogVersion
            // takes any name it does not recognise for the recents table.
            if (table == kEntries || table == kAdditionalRecipients || table == kRecents) {
                LogVersion(table, statement.GetColumnInt("GenerationId"), entriesVersion);
            }
        }
        return entriesVersion;
    } catch (const Kompex::SQLiteException& error) {
        history::LogSqliteError(m_logger, L"SQLite can't init db version. RC %d, info: %s", error);
        // Gives the current version even if the Entries row was read before the error, so a partly
        // read table never starts an upgrade.
        return kEntriesVersion;
    }
}

// Changes `entriesVersion` only for the Entries row; for the other two tables it does nothing but
// log.
void CHistorySchema::LogVersion(const std::string& table, int version, int& entriesVersion) const {
    const auto stored = static_cast<unsigned>(version);
    if (table == kEntries) {
        entriesVersion = version;
        // A version newer than the current one matches neither branch: nothing is logged, and
        // CheckSchema does not upgrade either.
        if (version == kEntriesVersion) {
            LogTag(m_logger, kLogTagHistory, kLogInfo, L"SQLite: items table version %u match", stored);
        } else if (version < kEntriesVersion) {
            LogTag(m_logger, kLogTagHistory, kLogInfo, L"SQLite: items table require upgrade %u > %u", stored,
                   static_cast<unsigned>(kEntriesVersion));
        }
    } else if (table == kAdditionalRecipients) {
        if (version == kRecipientsVersion) {
            LogTag(m_logger, kLogTagHistory, kLogInfo, L"SQLite: recipients table version %u match", stored);
        } else if (version == 0) {
            LogTag(m_logger, kLogTagHistory, kLogInfo, L"SQLite: recipients table requires upgrade %u > %u", stored,
                   static_cast<unsigned>(kRecipientsVersion));
        }
    } else if (version == kRecentsVersion) {
        LogTag(m_logger, kLogTagHistory, kLogInfo, L"SQLite: recents table version %u match", stored);
    } else if (version == 0) {
        LogTag(m_logger, kLogTagHistory, kLogInfo, L"SQLite: recents table requires upgrade %u < %u", stored,
               static_cast<unsigned>(kRecentsVersion));
    }
}

void CHistorySchema::UpgradeEntriesTable(Kompex::SQLiteDatabase& database, int storedVersion) const {
    // Only version 1 gets the column and its index; any other older version just has its version
    // row rewritten below.
    if (storedVersion == 1) {
        try {
            Kompex::SQLiteStatement statement(&database);
            statement.RunSql(AddEmergencyIdColumnSql());
        } catch (const Kompex::SQLiteException& error) {
            history::LogSqliteError(m_logger, L"SQLite can't add emergencyId column to table entries. RC %d, info: %s",
                                    error);
        }
        // Has to follow the new column, which the index is built on.
        CreateIndex(database, kEmergencyIdIndex);
    }
    try {
        Kompex::SQLiteStatement statement(&database);
        // Replaces the stored row, so that the next open reads the current version and does not
        // add the column again.
        statement.Prepare(ReplaceVersionSql());
        WriteVersion(statement, kEntriesVersion, kEntries);
    } catch (const Kompex::SQLiteException& error) {
        history::LogSqliteError(m_logger, L"SQLite can't save the upgraded db version. RC %d, info: %s", error);
    }
}

// The export and the compaction that reclaims the payloads' pages go together: a table kept because its export
// failed is neither reported as exported nor compacted, and the next open tries again.
void CHistorySchema::ExportStorageTable(Kompex::SQLiteDatabase& database,
                                        const CStorageTableExport::PayloadWriter& writePayload) const {
    const std::uint64_t start = GetTickCount64Ms();
    if (!CStorageTableExport(m_logger).Run(database, writePayload)) {
        return;
    }
    LogTag(m_logger, kLogTagHistory, kLogInfo, L"SQLite storage table has been exported in %dmsec", ElapsedMs(start));
    Compact(database);
}

void CHistorySchema::Compact(Kompex::SQLiteDatabase& database) const {
    const std::uint64_t start = GetTickCount64Ms();
    try {
        Kompex::SQLiteStatement statement(&database);
        // SQLite rejects VACUUM inside an open transaction or while another statement of the
        // connection is still running, so the export must have finished both. It rebuilds the file
        // through a temporary copy and needs free disk space for that.
        statement.RunSql("VACUUM");
    } catch (const Kompex::SQLiteException& error) {
        history::LogSqliteError(m_logger, L"SQLite has failed to rebuild the db; RC %d, Info: %s", error);
        return;
    }
    LogTag(m_logger, kLogTagHistory, kLogInfo, L"SQLite compacted db in %dmsec", ElapsedMs(start));
    // Reached only when the VACUUM succeeded, so a failed compaction leaves the earlier
    // maintenance record in place.
    SaveMaintenanceInfo(database);
}

bool CHistorySchema::SaveMaintenanceInfo(Kompex::SQLiteDatabase& database) const {
    try {
        Kompex::SQLiteStatement statement(&database);
        // The old rows go first, so that repeated maintenance leaves one row of each name instead
        // of piling them up.
        statement.RunSql("DELETE FROM Version WHERE TableName IN ('Maintenance','MaintenanceTimestamp')");
        statement.Prepare("INSERT INTO Version (GenerationId,TableName) VALUES (@num,@strIdx)");
        // The version column doubles as the value here: program version 5.12 is stored as 5012 in
        // GenerationId, and the second row stores the time in the same column. 64-bit binding
        // keeps both from being cut to a signed 32-bit range.
        statement.BindInteger64(1, m_programVersionNumber);
        statement.BindText(2, "Maintenance");
        statement.Step();
        statement.ClearBoundValues();
        // The same prepared insert serves the second row, and it must be reset before it can take
        // new values.
        statement.ResetStatement();
        statement.BindInteger64(1, GetUnixTime());
        statement.BindText(2, "MaintenanceTimestamp");
        statement.Step();
        return true;
    } catch (const Kompex::SQLiteException& error) {
        history::LogSqliteError(m_logger, L"SQLite has failed to save db maintenance info; RC %d, Info: %s", error);
        return false;
    }
}
