#pragma once

#include <memory>
#include <mutex>
#include <shared_mutex>

#include "history/sqlite/SQLiteStatement.h"

class CCachedHistoryItems;
class CProtectedDB;
class StorageDatabases;

namespace Kompex {
class SQLiteDatabase;
}

// The scoped access every store operation makes: the database it works on, kept alive for the access's life, a
// statement of its own on it, and, from the moment the operation needs it, the database's item cache held. Lock
// order: the store lock, then the insert or update lock, then the cache.
class CStorageAccess {
public:
    enum class Kind {
        // The current database, with the store lock held shared.
        Current,
        // The primary database, without the store lock: the maintenance worker's while every other operation runs
        // on the in-memory copy, or the closing store's.
        Primary,
    };

    explicit CStorageAccess(StorageDatabases& databases, Kind kind = Kind::Current);
    // An access to `database`, which the caller chose under the store lock it still holds.
    explicit CStorageAccess(std::shared_ptr<CProtectedDB> database);
    ~CStorageAccess();
    CStorageAccess(const CStorageAccess&) = delete;
    CStorageAccess& operator=(const CStorageAccess&) = delete;

    // False when there is no such database.
    explicit operator bool() const { return m_database != nullptr; }
    CProtectedDB& Db() { return *m_database; }
    Kompex::SQLiteDatabase& Database();
    // A new statement object each call would finalize the last one; this one lives as long as the access.
    Kompex::SQLiteStatement& Statement() { return *m_statement; }
    // Takes the database's cache lock, held until the access ends.
    CCachedHistoryItems& HoldCache();

private:
    void MakeStatement();

    std::shared_lock<std::shared_mutex> m_storeLock;
    std::shared_ptr<CProtectedDB> m_database;
    std::unique_ptr<Kompex::SQLiteStatement> m_statement;
    bool m_cacheHeld = false;
};
