#pragma once

#include <memory>

#include "foundation/CLock.h"
#include "history/CCachedHistoryItems.h"
#include "history/sqlite/SQLiteDatabase.h"
#include "history/sqlite/SQLiteStatement.h"

class CLogger;

// One open database of the history store: the connection, the insert and update statements every item write
// shares (prepared once here; the store's insert and update locks guard their use) and the cache of its live items
// with the critical section that guards the cache. Shared by the store and the operations running on it, so that
// an operation keeps the database it started on even while the store switches to another.
class CProtectedDB {
public:
    // A failure to prepare the shared statements is logged ("STORAGE"); writes through them then fail and log.
    CProtectedDB(CLogger* logger, std::unique_ptr<Kompex::SQLiteDatabase> database);
    // Finalizes the statements, then closes the connection; failures on the way are dropped.
    ~CProtectedDB();
    CProtectedDB(const CProtectedDB&) = delete;
    CProtectedDB& operator=(const CProtectedDB&) = delete;

    Kompex::SQLiteDatabase& Database() { return *m_database; }
    // Used only under the store's insert lock.
    Kompex::SQLiteStatement& InsertStatement() { return m_insert; }
    // Used only under the store's update lock.
    Kompex::SQLiteStatement& UpdateStatement() { return m_update; }
    // Used only with CacheLock held.
    CCachedHistoryItems& Cache() { return m_cache; }
    THREAD_MISC::CLock& CacheLock() { return m_cacheLock; }

private:
    // Declared first, so that the statements are finalized before it closes.
    std::unique_ptr<Kompex::SQLiteDatabase> m_database;
    Kompex::SQLiteStatement m_insert;
    Kompex::SQLiteStatement m_update;
    THREAD_MISC::CLock m_cacheLock;
    CCachedHistoryItems m_cache;
};
