#include "history/RecoveryLadder.h"

#include <sqlite3.h>

#include <cerrno>
#include <optional>

#include "client/CClient.h"
#include "foundation/ClientLog.h"
#include "foundation/Clocks.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/CHistorySchema.h"
#include "history/HistoryFolder.h"
#include "history/HistorySchemaText.h"
#include "history/SqliteErrorLog.h"
#include "history/sqlite/SQLiteDatabase.h"
#include "history/sqlite/SQLiteStatement.h"

namespace {

constexpr char kCategory[] = "LocalStorage";
constexpr char kBackupSuffix[] = ".bak";
constexpr char kTemporaryPrefix[] = "tdb";
constexpr char kRestoreKey[] = "storage_rest";
constexpr wchar_t kEmptyInfo[] = L"The history database is empty";

std::string BackupName(const std::string& name) {
    std::string backup(name);
    return backup.append(kBackupSuffix);
}

int ElapsedMs(std::uint64_t since) {
    return static_cast<int>(GetTickCount64Ms() - since);
}

// A failed lookup counts as no table: the schema is then created, and what already exists is logged as failing.
bool HasVersionTable(Kompex::SQLiteDatabase& database, CLogger* logger) {
    try {
        Kompex::SQLiteStatement statement(&database);
        statement.Prepare("SELECT 1 FROM sqlite_master WHERE type='table' AND name=@name");
        statement.BindText(1, history_schema::kVersion);
        return statement.FetchRow();
    } catch (const Kompex::SQLiteException& error) {
        history::LogSqliteError(logger, L"SQLite can't check schema. RC %d, info: %s", error);
        return false;
    }
}

// A file of no pages opens as a new empty database; beside a backup it is a history that lost its contents.
bool HoldsNoPages(Kompex::SQLiteDatabase& database) {
    try {
        return Kompex::SQLiteStatement(&database).GetSingleTextResult("PRAGMA page_count;") == "0";
    } catch (const Kompex::SQLiteException&) {
        return false;
    }
}

// How many items a database holds and the time of its newest; nothing for a database that cannot say.
struct ItemSpan {
    std::int64_t count = 0;
    std::int64_t newest = 0;
};

std::optional<ItemSpan> ReadItemSpan(Kompex::SQLiteDatabase& database) {
    try {
        Kompex::SQLiteStatement statement(&database);
        statement.Prepare(std::string("SELECT COUNT(*), IFNULL(MAX(Timestamp), 0) FROM ") + history_schema::kEntries);
        if (!statement.FetchRow()) {
            return std::nullopt;
        }
        return ItemSpan{statement.GetColumnInt64(0), statement.GetColumnInt64(1)};
    } catch (const Kompex::SQLiteException&) {
        return std::nullopt;
    }
}

}  // namespace

RecoveryLadder::RecoveryLadder(CClient* client, const HistoryFolder& folder, const CHistorySchema& schema,
                               CStorageTableExport::PayloadWriter writePayload)
    : m_client(client),
      m_logger(foundation::ClientLogger(client)),
      m_folder(folder),
      m_files(folder, client),
      m_schema(schema),
      m_writePayload(std::move(writePayload)) {}

LadderResult RecoveryLadder::Run(const std::string& name) {
    m_name = name;
    m_start = GetTickCount64Ms();
    m_restoreTried = false;
    OpenedDatabase opened = m_files.Open(m_name);
    if (opened.sound && HoldsNoPages(*opened.database) && m_folder.HoldsFile(BackupName(m_name))) {
        opened.sound = false;
        opened.code = SQLITE_NOTADB;
        opened.info = kEmptyInfo;
    }
    const bool firstOpenSound = opened.sound;
    Step step = opened.sound ? Step::Proceed : ResolveLocked(opened);
    if (step == Step::Damaged) {
        step = ResolveDamaged(opened);
    }
    if (step == Step::Cancelled) {
        return {LadderOutcome::Cancelled, nullptr, m_name};
    }
    if (step != Step::Failed) {
        PrepareSchema(*opened.database);
        if (firstOpenSound) {
            MakeInitialBackup(*opened.database);
        }
    }
    Report(step);
    if (step == Step::Failed) {
        return {LadderOutcome::Failed, nullptr, m_name};
    }
    const LadderOutcome outcome = step == Step::Ignored ? LadderOutcome::Ignored : LadderOutcome::Opened;
    return {outcome, std::move(opened.database), m_name};
}

// Never leads to the backup or to deleting the file: another instance may be using it.
RecoveryLadder::Step RecoveryLadder::ResolveLocked(OpenedDatabase& opened) {
    while (opened.code == kLockedCode) {
        switch (m_client->ShowStorageFailure(opened.info, opened.code)) {
            case kIgnoreLocked:
                opened.database.reset();
                opened = m_files.Open(m_name);
                if (opened.sound) {
                    return Step::Proceed;
                }
                break;
            case kResetLocked:
                return InitNewStorage(opened, true) ? Step::Proceed : Step::Failed;
            default:
                return Step::Cancelled;
        }
    }
    return Step::Damaged;
}

// Going on with a damaged file needs a file that still reads as a database: one that is none at all would fail
// every write, so the store keeps the session's history in memory instead.
RecoveryLadder::Step RecoveryLadder::ResolveDamaged(OpenedDatabase& opened) {
    LogTag(m_logger, kLogTagHistory, kLogError, L"Local history storage invalid, let's try the backup");
    m_client->TrackException("LocalStorageFailure", false);
    if (m_folder.HoldsFile(BackupName(m_name))) {
        RestoreFromBackup(opened);
    }
    if (opened.sound) {
        return Step::Proceed;
    }
    switch (m_client->ShowStorageFailure(opened.info, opened.code)) {
        case kIgnoreDamaged:
            return opened.database && opened.code != SQLITE_NOTADB ? Step::Ignored : Step::Failed;
        case kResetDamaged:
            return InitNewStorage(opened, false) ? Step::Proceed : Step::Failed;
        case kSetAsideDamaged:
            return SetAsideDamaged(opened) && InitNewStorage(opened, false) ? Step::Proceed : Step::Failed;
        default:
            return Step::Cancelled;
    }
}

bool RecoveryLadder::SetAsideDamaged(OpenedDatabase& opened) {
    opened.database.reset();
    const std::string kept = m_folder.SetAsideDatabaseFiles(m_name);
    if (kept.empty()) {
        LogTag(m_logger, kLogTagHistory, kLogError, L"SQLite can't set the damaged db file %s aside : err code %d",
               (m_folder.Path() / m_name).wstring(), errno);
        return false;
    }
    LogTag(m_logger, kLogTagHistory, kLogNotice, L"The damaged db file is kept as %s",
           (m_folder.Path() / kept).wstring());
    return true;
}

// The damaged file is closed and replaced only by a copy of the backup that is already sound; when no such copy
// can be had, it is opened again as it was, for the user to decide.
void RecoveryLadder::RestoreFromBackup(OpenedDatabase& opened) {
    const std::string backup = BackupName(m_name);
    LogTag(m_logger, kLogTagHistory, kLogInfo, L"Backup %s exists", (m_folder.Path() / backup).wstring());
    m_client->OnStorageMaintenanceProgress(true, 0, kRestoreKey);
    m_restoreTried = true;
    const std::uint64_t start = GetTickCount64Ms();
    opened.database.reset();
    const int code = m_files.CopyFileInto(backup, m_name);
    if (code != SQLITE_OK) {
        LogTag(m_logger, kLogTagHistory, kLogError, L"SQLite has failed auto-restore from backup; %d", code);
    } else {
        LogTag(m_logger, kLogTagHistory, kLogInfo, L"SQLite has finished auto-restore from backup");
    }
    opened = m_files.Open(m_name);
    if (opened.sound) {
        m_client->TrackEvent(kCategory, "AutoRestoreFromBackup", "Success", ElapsedMs(start));
    } else {
        m_client->TrackException("LocalStorageBackupFailure", true);
    }
    m_client->OnStorageMaintenanceProgress(false, 100, std::string());
}

bool RecoveryLadder::InitNewStorage(OpenedDatabase& opened, bool temporaryFile) {
    opened.database.reset();
    if (temporaryFile) {
        m_name = m_folder.CreateUniqueFile(kTemporaryPrefix);
    } else if (!m_folder.RemoveDatabaseFiles(m_name)) {
        LogTag(m_logger, kLogTagHistory, kLogError, L"SQLite can't delete db file %s : err code %d",
               (m_folder.Path() / m_name).wstring(), errno);
        return false;
    }
    try {
        opened.database = m_name.empty() ? nullptr : m_files.Connect(m_name);
        if (opened.database) {
            m_files.SetLockingMode(*opened.database);
        } else {
            LogTag(m_logger, kLogTagHistory, kLogError, L"New local storage unavailable!");
        }
    } catch (const Kompex::SQLiteException& error) {
        LogTag(m_logger, kLogTagHistory, kLogError, L"SQLite can't create new db: %s", SqliteErrorInfo(error));
        opened.database.reset();
    }
    opened.sound = opened.database != nullptr;
    m_client->TrackEvent(kCategory, opened.sound ? "InitNewStorage" : "InitNewStorageFailure", std::string(), -1);
    return opened.sound;
}

void RecoveryLadder::PrepareSchema(Kompex::SQLiteDatabase& database) const {
    if (HasVersionTable(database, m_logger)) {
        m_schema.CheckSchema(database, m_writePayload);
    } else {
        m_schema.CreateSchema(database);
    }
}

// Made only after a first open that passed the integrity check. A backup that holds more items than the database
// and nothing older than its newest is kept: it is the copy to come back to after a loss that passed the check.
void RecoveryLadder::MakeInitialBackup(Kompex::SQLiteDatabase& database) const {
    if (BackupHoldsMore(database)) {
        LogTag(m_logger, kLogTagStorage, kLogError,
               L"Initial backup skipped: the backup holds items the database does not");
        return;
    }
    const int code = m_files.CopyInto(database, BackupName(m_name), HistoryDatabaseFiles::SourceCheck::JustChecked);
    LogTag(m_logger, kLogTagStorage, code != SQLITE_OK ? kLogError : kLogInfo,
           L"Initial backup has finished, errCode=%d", code);
}

bool RecoveryLadder::BackupHoldsMore(Kompex::SQLiteDatabase& database) const {
    const std::string backupName = BackupName(m_name);
    if (!m_folder.HoldsFile(backupName)) {
        return false;
    }
    const std::optional<ItemSpan> current = ReadItemSpan(database);
    std::optional<ItemSpan> backup;
    try {
        backup = ReadItemSpan(*m_files.Connect(backupName));
    } catch (const Kompex::SQLiteException&) {
        return false;
    }
    return current && backup && current->count < backup->count && current->newest <= backup->newest;
}

void RecoveryLadder::Report(Step step) const {
    if (step == Step::Proceed) {
        m_client->TrackEvent(kCategory, m_restoreTried ? "DoubleCheckedInitializeAndRestore" : "CheckedInitialize",
                             "msec", ElapsedMs(m_start));
    } else {
        m_client->TrackException("LocalStorageCheckedInitializeFailure", true);
    }
}
