/*
 * Opens the history databases and replaces one file by a copy of another. Opening goes from
 * connection through defensive mode and locking mode to an integrity check, whose result is handed
 * to the caller. Copying builds a complete new file beside the target and puts it in the target's
 * place only when the build succeeded.
 */
#include "history/HistoryDatabaseFiles.h"

#include <sqlite3.h>

#include "foundation/ClientLog.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/HistoryFolder.h"
#include "history/IntegrityCheck.h"
#include "history/SqliteErrorLog.h"
#include "history/StoreSettings.h"
#include "history/sqlite/FolderVfs.h"
#include "history/sqlite/SQLiteDatabase.h"
#include "history/sqlite/SQLiteStatement.h"
#include "history/sqlite/SqliteSetup.h"

namespace {

constexpr int kFileFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
constexpr int kUnavailableCode = SQLITE_NOTADB;
constexpr wchar_t kUnavailableInfo[] = L"Local storage unavailable";

}  // namespace

HistoryDatabaseFiles::HistoryDatabaseFiles(const HistoryFolder& folder, CClient* client)
    : m_folder(folder), m_client(client), m_logger(foundation::ClientLogger(client)) {}

std::unique_ptr<Kompex::SQLiteDatabase> HistoryDatabaseFiles::Connect(const std::string& name) const {
    // Reported as an exception like SQLite's own failures, so callers handle both in one place.
    if (!m_folder.IsOpen()) {
        throw Kompex::SQLiteException::WithCode("the history folder is not open", SQLITE_CANTOPEN);
    }
    return std::make_unique<Kompex::SQLiteDatabase>(m_folder.DatabasePath(name), kFileFlags, history::FolderVfsName());
}

// There are three outcomes. Without a connection, `database` is null and the code and text are
// fixed ones. If the check could not run, the database is returned with the check's error. If it
// ran, `info` holds its text and `sound` its verdict. Trouble with defensive mode is only logged.
OpenedDatabase HistoryDatabaseFiles::Open(const std::string& name) const {
    OpenedDatabase opened;
    try {
        opened.database = Connect(name);
    } catch (const Kompex::SQLiteException& error) {
        LogTag(m_logger, kLogTagHistory, kLogError, L"SQLite can't open db: %s", SqliteErrorInfo(error));
        opened.code = kUnavailableCode;
        opened.info = kUnavailableInfo;
        return opened;
    }
    if (const int result = history::EnableSqliteDefensiveMode(*opened.database); result != SQLITE_OK) {
        LogTag(m_logger, kLogTagHistory, kLogError, L"SQLite defensive mode activation has failed: %d", result);
    }
    // Set before the check, so that the locks its reads take already follow the chosen mode.
    SetLockingMode(*opened.database);
    const history::IntegrityReport check = history::CheckIntegrity(*opened.database);
    if (!check.ran) {
        LogTag(m_logger, kLogTagHistory, kLogError, L"SQLite has failed to run integrity check. RC %d, info: %s",
               check.code, Utf8ToWide(check.error));
        opened.code = check.code;
        opened.info = Utf8ToWide(check.error);
        return opened;
    }
    opened.info = Utf8ToWide(check.text);
    opened.sound = check.IsSound();
    return opened;
}

void HistoryDatabaseFiles::SetLockingMode(Kompex::SQLiteDatabase& database) const {
    Kompex::SQLiteStatement statement(&database);
    try {
        statement.RunSql(history::ReadStoreSettings(m_client).exclusiveDbAccess ? "PRAGMA locking_mode=EXCLUSIVE;"
                                                                                : "PRAGMA locking_mode=NORMAL;");
    } catch (const Kompex::SQLiteException& error) {
        history::LogSqliteError(m_logger, L"SQLite can't set exclusive db locking mode; RC %d, Info: %s", error);
    }
    try {
        statement.StartTransaction();
        statement.CommitTransaction();
    } catch (const Kompex::SQLiteException& error) {
        history::LogSqliteError(m_logger, L"SQLite can't set sqlite modes; RC %d, Info: %s", error);
    }
}

int HistoryDatabaseFiles::CopyInto(Kompex::SQLiteDatabase& source, const std::string& name,
                                   SourceCheck sourceCheck) const {
    // The prefix for "x_db" is "x_db.", which keeps the copy in the same folder as its target.
    const std::string copyName = m_folder.CreateUniqueFile(name + ".");
    if (copyName.empty()) {
        return SQLITE_CANTOPEN;
    }
    int code = CopyIntoNewFile(source, copyName, sourceCheck);
    // The copy's connection is closed by now, being local to `CopyIntoNewFile`. The target's side
    // files go first, since SQLite could apply a journal left from the old database to the new
    // file.
    if (code == SQLITE_OK && !(m_folder.RemoveSideFiles(name) && m_folder.ReplaceFile(copyName, name))) {
        code = SQLITE_IOERR;
    }
    if (code != SQLITE_OK) {
        m_folder.RemoveDatabaseFiles(copyName);
    }
    return code;
}

int HistoryDatabaseFiles::CopyFileInto(const std::string& sourceName, const std::string& name) const {
    try {
        const auto source = Connect(sourceName);
        // This source was only just connected and has had no integrity check, so the copy must be
        // checked.
        return CopyInto(*source, name, SourceCheck::Unchecked);
    } catch (const Kompex::SQLiteException& error) {
        return error.GetCode();
    }
}

// The copy takes the rollback journal back, so that it is one file however the source kept its journal.
int HistoryDatabaseFiles::CopyIntoNewFile(Kompex::SQLiteDatabase& source, const std::string& copyName,
                                          SourceCheck sourceCheck) const {
    try {
        const auto copy = Connect(copyName);
        if (const int code = history::BackupSqliteDatabase(source, *copy); code != SQLITE_OK) {
            return code;
        }
        Kompex::SQLiteStatement(copy.get()).RunSql("PRAGMA journal_mode=DELETE;");
        // A source that has just passed its check needs no second pass over the copy, which would
        // read the whole file again.
        if (sourceCheck == SourceCheck::JustChecked) {
            return SQLITE_OK;
        }
        const history::IntegrityReport check = history::CheckIntegrity(*copy);
        if (!check.IsSound()) {
            // A check that ran and found damage has no SQLite error of its own, so it is reported
            // as SQLITE_CORRUPT; one that could not run passes on its code.
            return check.ran ? SQLITE_CORRUPT : check.code;
        }
        return SQLITE_OK;
    } catch (const Kompex::SQLiteException& error) {
        return error.GetCode();
    }
}
