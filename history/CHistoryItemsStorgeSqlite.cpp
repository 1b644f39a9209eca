/*
 * Runs the life of the SQLite store from construction to closing. The constructor sets up an empty
 * in-memory database so that calls work at once; Load then lets the recovery ladder find a
 * database file, adopts it, imports legacy items, applies the settings and brings recents and
 * unread references up to date. The current databases, the file name and the temporary flag change
 * only under the exclusive store lock, while operations share that lock through CStorageAccess.
 * The destructor undoes this in a fixed order, starting with the maintenance worker.
 */
#include "history/CHistoryItemsStorgeSqlite.h"

#include <sqlite3.h>

#include <cerrno>

#include "client/CClient.h"
#include "foundation/ClientLog.h"
#include "foundation/SystemInfo.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/CHistoryItemStorageJson.h"
#include "history/CProtectedDB.h"
#include "history/CStorageAccess.h"
#include "history/DatabaseProbe.h"
#include "history/IntegrityCheck.h"
#include "history/RecentsRepair.h"
#include "history/RecoveryLadder.h"
#include "history/SqliteErrorLog.h"
#include "history/StoreSettings.h"
#include "history/UnreadReferences.h"
#include "history/sqlite/SQLiteStatement.h"
#include "history/sqlite/SqliteSetup.h"
#include "platform/system/Files.h"
#include "platform/system/VolumeInfo.h"

namespace {

constexpr char kPayloadFolderSuffix[] = "_adata";
constexpr char kBackupSuffix[] = ".bak";
constexpr wchar_t kMemoryOnlyNotice[] =
    L"The message history cannot be saved: this session's messages are kept until the program ends";

// Packs the first two version parts into one number: 2 and 45 give 2045. A version with fewer than
// two parts gives 0.
std::uint32_t ProgramVersionNumber() {
    const VersionRecord version = foundation::GetProgramVersion();
    return version.size() >= 2 ? version[0] * 1000u + version[1] : 0u;
}

// SQLite accepts a threading mode only before the library is initialised. Running this in the
// initialiser of the logger puts it ahead of the first database the constructor opens. A failure
// is logged and the store goes on.
CLogger* ConfiguredLogger(CClient* client) {
    CLogger* logger = foundation::ClientLogger(client);
    if (const int result = history::ConfigureSqliteSerializedMode(); result != SQLITE_OK) {
        LogTag(logger, kLogTagHistory, kLogError, L"sqlite serialized mode configure has failed: %d", result);
    }
    return logger;
}

std::string WithSuffix(const std::string& name, const char* suffix) {
    std::string text(name);
    return text.append(suffix);
}

// The payload folder as the payload store reaches it: through the history folder's descriptor, or nowhere when
// that folder is refused.
std::filesystem::path PayloadFolderPath(const HistoryFolder& folder, const std::string& name) {
    return folder.IsOpen() ? std::filesystem::path(folder.DatabasePath(name)) : std::filesystem::path();
}

}  // namespace

// Members are built in the order the class declares them, not the order written here. The logger
// and the folder must stay declared before the files, schema and payload store that are built from
// them.
CHistoryItemsStorgeSqlite::CHistoryItemsStorgeSqlite(CClient* client, const std::wstring& userName,
                                                     std::filesystem::path historyFolder,
                                                     std::function<void()> reloadHistory)
    : CHistoryItemStorage(client, userName, std::move(historyFolder)),
      m_client(client),
      m_logger(ConfiguredLogger(client)),
      m_reloadHistory(std::move(reloadHistory)),
      m_folder(Folder(), m_logger),
      m_files(m_folder, client),
      m_schema(m_logger, ProgramVersionNumber()),
      m_payloads(CAudioCacheStore::kDefaultCapacity,
                 PayloadFolderPath(m_folder, WithSuffix(FileUserName(), kPayloadFolderSuffix)), m_folder.IsOpen(),
                 m_logger, &plat::GetVolumeFileSystemName),
      m_databaseName(history::DatabaseFileName(userName)) {
    MakePayloadFolder(WithSuffix(FileUserName(), kPayloadFolderSuffix));
    // This has to be decided before Load, which may create the database file and so make the test
    // fail. The legacy store keeps a reference to m_folder, so it must not outlive that member.
    if (!m_folder.HoldsFile(m_databaseName) && m_folder.HoldsFile(CHistoryDataStorage::FileName(DataUserName()))) {
        m_legacyStore = std::make_unique<CHistoryItemStorageJson>(client, userName, m_folder,
                                                                  history::ReadStoreSettings(client).maxHistorySize);
    }
    MakeInMemoryPrimary();
}

CHistoryItemsStorgeSqlite::~CHistoryItemsStorgeSqlite() {
    // The worker uses the same databases and files, so it must have ended before anything below
    // touches them.
    m_maintenance.Wait();
    // Newer recents go back to the file before the compaction, so that Vacuum works on the file
    // with those rows in it.
    LeaveTempDb(true, false);
    Vacuum();
    {
        std::unique_lock lock(m_databases.Lock());
        m_databases.ReleaseAll();
    }
    // The files are removed only after the store has released its databases. The flag is set by
    // AdoptFile when the ladder returned another name than the user's own, so the regular database
    // is never deleted here.
    if (m_temporaryFile) {
        m_folder.RemoveDatabaseFiles(m_databaseName);
        m_folder.RemoveDatabaseFiles(WithSuffix(m_databaseName, kBackupSuffix));
    }
}

void CHistoryItemsStorgeSqlite::MakePayloadFolder(const std::string& name) const {
    if (!m_folder.IsOpen()) {
        return;
    }
    const std::wstring path = (m_folder.Path() / name).wstring();
    // EEXIST is the normal case from the second session on. It is also reported when something
    // other than a folder has that name, which the check below catches. Both failures are only
    // logged, and the store is still built.
    if (const int error = plat::CreatePrivateFolderAt(m_folder.Descriptor(), name); error != 0 && error != EEXIST) {
        LogTag(m_logger, kLogTagHistory, kLogError, L"Failed to create audio cache directory(%s): [%08X]", path,
               static_cast<unsigned>(error));
    }
    if (plat::GetFolderEntryAt(m_folder.Descriptor(), name) != plat::FolderEntry::Folder) {
        LogTag(m_logger, kLogTagHistory, kLogError, L"Audio cache directory(%s) doesn't exist", path);
    }
}

// Calls made before Load work on an empty history.
void CHistoryItemsStorgeSqlite::MakeInMemoryPrimary() {
    try {
        // The database is made and given its schema before the exclusive lock is taken, so other
        // users of the store wait only for the exchange. The false marks it as no file, which
        // IsPrimaryFile later reports.
        auto primary = Protect(NewMemoryDatabase());
        std::unique_lock lock(m_databases.Lock());
        m_databases.SetPrimary(std::move(primary), false);
    } catch (const Kompex::SQLiteException& error) {
        LogTag(m_logger, kLogTagHistory, kLogError, L"SQLite can't create new db: %s", SqliteErrorInfo(error));
    }
}

// Each open of ":memory:" is a separate empty database, so the schema is created every time.
// Errors are thrown to the caller.
std::unique_ptr<Kompex::SQLiteDatabase> CHistoryItemsStorgeSqlite::NewMemoryDatabase() const {
    auto database = std::make_unique<Kompex::SQLiteDatabase>(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    m_schema.CreateSchema(*database);
    return database;
}

// Foreign keys hold on every connection of the store, so that deleting an item takes its recipients and clears
// its recents entry wherever it is stored.
std::shared_ptr<CProtectedDB> CHistoryItemsStorgeSqlite::Protect(
    std::unique_ptr<Kompex::SQLiteDatabase> database) const {
    try {
        // SQLite keeps this setting per connection and not in the file, so it has to be made again
        // for every database opened.
        Kompex::SQLiteStatement(database.get()).RunSql("PRAGMA foreign_keys=1;");
    } catch (const Kompex::SQLiteException& error) {
        history::LogSqliteError(m_logger, L"SQLite can't enable FK; RC %d, Info: %s", error);
    }
    return std::make_shared<CProtectedDB>(m_logger, std::move(database));
}

// The order matters: the file is adopted first, then imported into, then possibly set aside for an
// in-memory copy, and recents and unread items are read last, from whichever database is current
// by then. After a cancel nothing more happens and the in-memory database stays.
void CHistoryItemsStorgeSqlite::Load(int) {
    if (!CheckedInitialize()) {
        return;
    }
    // The import runs before the history setting is looked at, so the items reach the adopted file
    // and not the temporary copy. Once that file exists, the next start makes no legacy store and
    // would not import again.
    if (m_legacyStore) {
        ImportLegacyHistory();
        m_legacyStore.reset();
    }
    if (!history::ReadStoreSettings(m_client).enableHistory) {
        m_historyDisabled = true;
        m_payloads.SetWriteFiles(false);
        LogTag(m_logger, kLogTagHistory, kLogInfo, L"Sqlite: history disabled, switching to tempdb");
        CreateTempDb();
    }
    // False when only memory is available or an in-memory copy is current; neither may set the
    // file modes or trim.
    if (IsFileDatabaseCurrent()) {
        ConfigureFileDatabase();
        DropBeyondRetention(std::nullopt);
    }
    {
        // The block releases the store lock before ReferUnreadItems takes it again for itself.
        CStorageAccess access(m_databases);
        if (access) {
            history::RebuildRecents(access.Database(), m_logger);
        }
    }
    ReferUnreadItems();
}

// The ladder works without the store lock, so calls from other threads meanwhile still reach the
// in-memory database. A failed ladder also gives true: Load then carries on with that database,
// after payload files are switched off and the user is told.
bool CHistoryItemsStorgeSqlite::CheckedInitialize() {
    const auto writePayload = [this](const std::string& historyId, const std::vector<std::uint8_t>& payload) {
        m_payloads.Put(historyId, AudioPayload{MakeSharedBytes(payload), static_cast<std::uint32_t>(payload.size())},
                       true);
    };
    LadderResult result = RecoveryLadder(m_client, m_folder, m_schema, writePayload).Run(DatabaseName());
    switch (result.outcome) {
        case LadderOutcome::Opened:
        case LadderOutcome::Ignored:
            AdoptFile(result);
            return true;
        case LadderOutcome::Failed:
            LogTag(m_logger, kLogTagHistory, kLogError,
                   L"History: no database file could be opened; this session's history is kept in memory only");
            m_payloads.SetWriteFiles(false);
            m_memoryOnly = true;
            if (m_client) {
                m_client->AddInfoNotification(kMemoryOnlyNotice);
            }
            return true;
        case LadderOutcome::Cancelled:
            m_payloads.SetWriteFiles(false);
            return false;
    }
    return false;
}

// The connection and its name change under one exclusive lock, so no reader can pair the new name
// with the old database.
void CHistoryItemsStorgeSqlite::AdoptFile(LadderResult& result) {
    auto primary = Protect(std::move(result.database));
    std::unique_lock lock(m_databases.Lock());
    // Must come before the name is overwritten; afterwards both names would be equal and a
    // temporary file would never be recognised.
    m_temporaryFile = result.name != m_databaseName;
    m_databaseName = result.name;
    m_databases.SetPrimary(std::move(primary), true);
}

void CHistoryItemsStorgeSqlite::ConfigureFileDatabase() {
    CStorageAccess access(m_databases);
    // SQLite settles at its first access in WAL mode whether it needs the shared-memory index, so
    // the locking mode is set before the switch to WAL.
    m_files.SetLockingMode(access.Database());
    Kompex::SQLiteStatement& statement = access.Statement();
    try {
        statement.RunSql("PRAGMA journal_mode=WAL;");
        // Level 3 is EXTRA: with WAL, each commit is synced to disk, which costs time per write
        // but keeps committed items through a power loss.
        statement.RunSql("PRAGMA synchronous=3;");
        // The modes are read back because SQLite may keep the old journal mode without raising an
        // error; the log shows what is really in force.
        const std::string journal = statement.GetSingleTextResult("PRAGMA journal_mode;");
        const std::string synchronous = statement.GetSingleTextResult("PRAGMA synchronous;");
        const std::string locking = statement.GetSingleTextResult("PRAGMA locking_mode;");
        LogTag(m_logger, kLogTagHistory, kLogInfo, L"Db config: JM=%s, SM=%s, LM=%s", Utf8ToWide(journal),
               Utf8ToWide(synchronous), Utf8ToWide(locking));
    } catch (const Kompex::SQLiteException& error) {
        history::LogSqliteError(m_logger, L"SQLite can't set sqlite modes; RC %d, Info: %s", error);
    }
}

void CHistoryItemsStorgeSqlite::ReferUnreadItems() {
    std::vector<history::ContactUnread> unread;
    {
        // The items are read under the store lock and applied to the contacts after it is
        // released, so contact code does not run while the store is held.
        CStorageAccess access(m_databases);
        if (access) {
            unread = history::ReadUnreadItems(access.Database(), m_logger);
        }
    }
    if (const auto contacts = m_client->GetBuddyList(); contacts && !unread.empty()) {
        history::ApplyUnreadReferences(*contacts, unread, m_historyDisabled);
    }
}

// Returns a copy, as AdoptFile may replace the name as soon as the lock is released.
std::string CHistoryItemsStorgeSqlite::DatabaseName() {
    std::shared_lock lock(m_databases.Lock());
    return m_databaseName;
}

bool CHistoryItemsStorgeSqlite::IsPrimaryFile() {
    std::shared_lock lock(m_databases.Lock());
    return m_databases.IsPrimaryFile();
}

// Stricter than IsPrimaryFile: with a file as primary but the second database current, that one
// gives true and this one false. Both parts are read under one lock, so they belong to the same
// moment.
bool CHistoryItemsStorgeSqlite::IsFileDatabaseCurrent() {
    std::shared_lock lock(m_databases.Lock());
    return m_databases.IsPrimaryFile() && !m_databases.IsSecondCurrent();
}

void CHistoryItemsStorgeSqlite::Housekeep() {
    {
        // The access ends before Reap, so the store lock is not held while the worker is dealt
        // with, which itself needs that lock exclusively to switch databases.
        CStorageAccess access(m_databases);
        if (access) {
            access.HoldCache().RemoveDead();
        }
    }
    m_maintenance.Reap();
}
