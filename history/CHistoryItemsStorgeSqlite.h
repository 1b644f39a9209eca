#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "foundation/CLock.h"
#include "history/CAudioCacheStore.h"
#include "history/CHistoryItemStorage.h"
#include "history/CHistorySchema.h"
#include "history/HistoryDatabaseFiles.h"
#include "history/HistoryFolder.h"
#include "history/MaintenanceWorker.h"
#include "history/StorageDatabases.h"

class CClient;
class CHistoryItemStorageJson;
class CLogger;
class CProtectedDB;
class CStorageAccess;
struct LadderResult;

// The history store of one signed-in user on an SQLite database in the user's history folder ("<user>_db", its
// backup "<user>_db.bak", the payload folder "<user>_adata"), with one payload file per voice item. Until Load has
// opened the file it runs on an empty in-memory database; with history off, during maintenance and when the file
// cannot be had at all, on an in-memory database (a copy of the recents). Used from the history manager's worker,
// the user interface and the maintenance worker: every operation holds the store lock shared, opening and
// switching databases hold it exclusively. A new database of a folder that holds the legacy payload file
// "<user>'s HistoryData" takes in the legacy history once, at Load.
class CHistoryItemsStorgeSqlite : public CHistoryItemStorage {
public:
    // `historyFolder` is made (mode 0700) when missing. The legacy files are read with the ring size of the setting
    // `MaxHistorySize`. `reloadHistory` is called on the maintenance worker after a
    // restore, for the history manager to read the whole history anew.
    CHistoryItemsStorgeSqlite(CClient* client, const std::wstring& userName, std::filesystem::path historyFolder,
                              std::function<void()> reloadHistory);
    // Waits for a running maintenance, carries newer recents of an in-memory copy over to the file, compacts the
    // file and closes it; a temporary database file goes with the store.
    ~CHistoryItemsStorgeSqlite() override;

    // Opens, checks, recovers and configures the database file; the flag is ignored.
    void Load(int flag) override;
    void Housekeep() override;
    void GetRecents(RecentsMap& recents) override;
    bool AddItem(const std::shared_ptr<CHistoryItem>& item) override;
    // Writes the item's row and, for a voice item, its payload (taken from the item once). `removed` is ignored.
    bool UpdateItem(const std::shared_ptr<CHistoryItem>& item, HistoryItemList* removed) override;
    // "%" and "_" in `text` match themselves.
    void Search(const std::wstring& text, int ignored, HistoryItemList& items, std::size_t limit) override;
    void SearchImages(const std::wstring& text, int ignored, HistoryItemList& items) override;
    void GetContactPage(const std::shared_ptr<BUDDY_::CItem>& contact, HistoryItemList& items,
                        std::size_t limit) override;
    void GetContactPageAround(const std::string& contactId, int ignored, HistoryItemList& items, std::size_t count,
                              plat::FILETIME time) override;
    void GetContactPageBefore(const std::string& contactId, HistoryItemList& items, std::size_t count,
                              plat::FILETIME time, const std::string& beforeId) override;
    void GetContactImages(const std::shared_ptr<BUDDY_::CItem>& contact, HistoryItemList& items) override;
    bool HasMessages(const std::shared_ptr<BUDDY_::CItem>& contact) override;
    std::shared_ptr<CHistoryItem> FindLastOfKind(const std::string& contactId, bool incoming, bool voice,
                                                 bool callAlert, bool image, bool location) override;
    std::shared_ptr<CHistoryItem> FindItem(const std::string& historyId) override;
    void DeleteRecent(const std::string& recentId) override;
    // Also deletes the items' payload files; an empty list gives false and changes nothing.
    bool DeleteItems(const HistoryItemList& items) override;
    // Also deletes every payload file of a voice item; the answered times stay.
    bool DeleteAll() override;
    void MarkContactRead(const std::shared_ptr<BUDDY_::CItem>& contact, HistoryItemList& items) override;
    std::shared_ptr<CHistoryItem> FindFirstUnread(const std::string& contactId) override;
    std::shared_ptr<CHistoryItem> FindFirstUnanswered(const std::string& recentId, std::int64_t seconds) override;
    void SetItemRead(const std::shared_ptr<CHistoryItem>& item) override;
    void UpdateDeliveryStatus(const std::string& contactId, const std::string& serverId, int ignored, bool incoming,
                              std::uint32_t status) override;
    void SetRecentAnswered(const std::string& recentId, plat::FILETIME time) override;
    AudioPayload GetAudioPayload(const std::shared_ptr<CHistoryItem>& item) override;
    std::shared_ptr<CHistoryItem> FindByServerId(const std::string& contactId, const std::string& serverId,
                                                 bool incoming) override;
    bool GetStatistics(HistoryStatistics& statistics) override;
    void StartVacuum() override;
    void StartBackup() override;
    // Copies the backup over the file database only when the backup passes the integrity check.
    void StartRestore() override;
    std::wstring CheckIntegrity() override;
    // Only while the file database is current: on an in-memory copy a trim would delete payload files that rows of
    // the file still name.
    void DropBeyondRetention(std::optional<std::size_t> budget) override;
    bool IsHistoryDisabled() const override { return m_historyDisabled; }
    void FindByEmergencyId(const std::string& emergencyId, HistoryItemList& items) override;

private:
    // Lifecycle (CHistoryItemsStorgeSqlite.cpp).
    void MakePayloadFolder(const std::string& name) const;
    void MakeInMemoryPrimary();
    std::shared_ptr<CProtectedDB> Protect(std::unique_ptr<Kompex::SQLiteDatabase> database) const;
    std::unique_ptr<Kompex::SQLiteDatabase> NewMemoryDatabase() const;
    // False when the user cancelled, and nothing further is to be done.
    bool CheckedInitialize();
    void AdoptFile(LadderResult& result);
    void ConfigureFileDatabase();
    void ReferUnreadItems();
    std::string DatabaseName();
    bool IsPrimaryFile();
    bool IsFileDatabaseCurrent();

    // The legacy import (CHistoryItemsStorgeSqliteImport.cpp).
    void ImportLegacyHistory();
    void ImportAnsweredOverrides();
    void ImportLegacyItems(const HistoryItemList& items);

    // Reads (CHistoryItemsStorgeSqliteReads.cpp).
    using Binder = std::function<void(Kompex::SQLiteStatement& statement)>;
    // The items of `sql` with the values `bind` binds, appended to `items`.
    void ReadItems(const std::string& sql, const Binder& bind, HistoryItemList& items);
    std::shared_ptr<CHistoryItem> FindFirst(const std::string& sql, const Binder& bind);
    HistoryItemList RecentsItems(CStorageAccess& access) const;

    // Writes (CHistoryItemsStorgeSqliteWrites.cpp).
    bool DeleteRows(CStorageAccess& access, const std::vector<std::string>& historyIds);
    // Runs the statements of `sqls` in order, each with the values `bind` binds; the first failure is logged with
    // `failure` and ends them. Gives whether all ran.
    bool RunWrites(std::initializer_list<const char*> sqls, const wchar_t* failure, const Binder& bind);

    // Maintenance (CHistoryItemsStorgeSqliteMaintenance.cpp).
    void StartMaintenance(MaintenanceWorker::Kind kind);
    void RunMaintenance(MaintenanceWorker::Kind kind);
    void CreateTempDb();
    // With `recentsOnly`, only the recents newer than those of the file go over; with `reload` nothing does and the
    // history manager reloads; else every item of the copy goes over.
    void LeaveTempDb(bool recentsOnly, bool reload);
    void CarryOver(const std::shared_ptr<CProtectedDB>& from, bool recentsOnly, const HistoryItemList& fileRecents);
    void Vacuum();
    void CopyDatabaseFile(bool backup);
    int RestoreFrom(const std::string& backupName, Kompex::SQLiteDatabase& destination);

    CClient* m_client;
    CLogger* m_logger;
    std::function<void()> m_reloadHistory;
    HistoryFolder m_folder;
    HistoryDatabaseFiles m_files;
    CHistorySchema m_schema;
    CAudioCacheStore m_payloads;
    StorageDatabases m_databases;
    // Serialise the use of the shared insert and update statements.
    THREAD_MISC::CLock m_insertLock;
    THREAD_MISC::CLock m_updateLock;
    // The file of the database: the user's database file, or a temporary one after a Reset of a locked file.
    // Guarded by the store lock.
    std::string m_databaseName;
    bool m_temporaryFile = false;
    // No database file could be had: the history of this session is kept in memory only.
    std::atomic<bool> m_memoryOnly = false;
    std::atomic<bool> m_historyDisabled = false;
    MaintenanceWorker m_maintenance;
    // Made at construction for a new database beside legacy files; released once they are imported.
    std::unique_ptr<CHistoryItemStorageJson> m_legacyStore;
};
