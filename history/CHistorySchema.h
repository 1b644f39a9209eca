#pragma once

#include <cstdint>

#include "history/CStorageTableExport.h"
#include "history/HistorySchemaText.h"

class CLogger;

namespace Kompex {
class SQLiteDatabase;
}

// Creates the history database's schema and brings older databases up to it. Every failure is logged with the
// tag "HISTORY" and the work goes on with the next step, so that no schema step stops an open. Called by the
// history store on the thread that opens the database, which has the connection to itself meanwhile.
class CHistorySchema {
public:
    // `programVersionNumber` (major file version times 1000 plus minor) goes into the maintenance record.
    CHistorySchema(CLogger* logger, std::uint32_t programVersionNumber);

    // The tables, the recents table with its trigger, the indices and the version rows of a new database. Each
    // group of statements stops at its first failure, which is logged once; the next group still runs.
    void CreateSchema(Kompex::SQLiteDatabase& database) const;
    // For a database that has a `Version` table: adds what is missing of the recents table and indices, upgrades
    // a version 1 `Entries` table, moves the payloads of an old `Storage` table to `writePayload` and compacts.
    void CheckSchema(Kompex::SQLiteDatabase& database, const CStorageTableExport::PayloadWriter& writePayload) const;
    // Rewrites the `Version` rows "Maintenance" (program version) and "MaintenanceTimestamp" (now, seconds since
    // 1970). Gives whether both were written.
    bool SaveMaintenanceInfo(Kompex::SQLiteDatabase& database) const;

private:
    void CreateTables(Kompex::SQLiteDatabase& database) const;
    void InsertVersions(Kompex::SQLiteDatabase& database) const;
    void CreateRecentsTable(Kompex::SQLiteDatabase& database) const;
    void CreateIndex(Kompex::SQLiteDatabase& database, const history_schema::IndexSpec& index) const;
    bool Exists(Kompex::SQLiteDatabase& database, const char* type, const char* name) const;
    // Logs how each table's stored version compares with the current one; gives the version of `Entries`.
    int CheckVersions(Kompex::SQLiteDatabase& database) const;
    void LogVersion(const std::string& table, int version, int& entriesVersion) const;
    void UpgradeEntriesTable(Kompex::SQLiteDatabase& database, int storedVersion) const;
    void ExportStorageTable(Kompex::SQLiteDatabase& database,
                            const CStorageTableExport::PayloadWriter& writePayload) const;
    void Compact(Kompex::SQLiteDatabase& database) const;

    CLogger* m_logger;
    std::uint32_t m_programVersionNumber;
};
