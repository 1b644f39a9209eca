#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "history/CStorageTableExport.h"
#include "history/HistoryDatabaseFiles.h"

class CClient;
class CHistorySchema;
class CLogger;
class HistoryFolder;

// How the database file ended up after the recovery ladder.
enum class LadderOutcome {
    // The file (or a new one) is sound and ready.
    Opened,
    // The user chose to go on with a damaged file.
    Ignored,
    // No database could be had, not even after the user's Reset.
    Failed,
    // The user cancelled; the program ends and nothing further is done.
    Cancelled,
};

struct LadderResult {
    LadderOutcome outcome = LadderOutcome::Failed;
    // The database to make primary, for Opened and Ignored.
    std::unique_ptr<Kompex::SQLiteDatabase> database;
    // Its file: the user's database file or, after a Reset of a locked one, a temporary "tdb" file.
    std::string name;
};

// The opening of the user's database file at Load (CheckedInitialize): open and check; while another process holds
// it locked, ask the user (retry, a temporary database, cancel), never touching the locked file; when it is
// damaged, restore it from its backup, and only when that fails ask the user (go on damaged, start empty, cancel);
// then bring the schema up to date and, after a clean first open, refresh the backup. The user is asked through
// CClient::ShowStorageFailure and the steps are reported through the client's tracking. Runs on the history
// manager's worker; the database is its own until the store takes it.
class RecoveryLadder {
public:
    // Answers of CClient::ShowStorageFailure.
    static constexpr int kLockedCode = 5;
    static constexpr int kIgnoreDamaged = 0;
    static constexpr int kResetDamaged = 1;
    static constexpr int kIgnoreLocked = 2;
    static constexpr int kResetLocked = 3;
    static constexpr int kCancel = 4;
    // No dialog offers it: the answer given where nobody can be asked. The damaged file and its side files are kept
    // under a new name for a later rescue, and a new database takes the session's items.
    static constexpr int kSetAsideDamaged = 6;

    RecoveryLadder(CClient* client, const HistoryFolder& folder, const CHistorySchema& schema,
                   CStorageTableExport::PayloadWriter writePayload);

    LadderResult Run(const std::string& name);

private:
    enum class Step { Proceed, Damaged, Ignored, Failed, Cancelled };

    Step ResolveLocked(OpenedDatabase& opened);
    Step ResolveDamaged(OpenedDatabase& opened);
    void RestoreFromBackup(OpenedDatabase& opened);
    bool SetAsideDamaged(OpenedDatabase& opened);
    // Replaces the ladder's database by a new empty one: in a new temporary file, or in the database file itself
    // after deleting it. False when no new database could be opened.
    bool InitNewStorage(OpenedDatabase& opened, bool temporaryFile);
    void PrepareSchema(Kompex::SQLiteDatabase& database) const;
    void MakeInitialBackup(Kompex::SQLiteDatabase& database) const;
    bool BackupHoldsMore(Kompex::SQLiteDatabase& database) const;
    void Report(Step step) const;

    CClient* m_client;
    CLogger* m_logger;
    const HistoryFolder& m_folder;
    HistoryDatabaseFiles m_files;
    const CHistorySchema& m_schema;
    CStorageTableExport::PayloadWriter m_writePayload;
    std::string m_name;
    std::uint64_t m_start = 0;
    bool m_restoreTried = false;
};
