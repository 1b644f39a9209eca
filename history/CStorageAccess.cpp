/*
 * Gives one operation its database, a statement of its own and, on request, the cache with its
 * lock held. An access to the current database keeps the store lock shared until it ends; the
 * other kinds hold only the database pointer.
 */
#include "history/CStorageAccess.h"

#include "history/CProtectedDB.h"
#include "history/StorageDatabases.h"

namespace {

// The pointer is copied under the store lock; the database then stays alive for the access whatever the store
// does meanwhile.
std::shared_ptr<CProtectedDB> Choose(StorageDatabases& databases, CStorageAccess::Kind kind) {
    switch (kind) {
        case CStorageAccess::Kind::Current:
            // No lock is taken here, as StoreLockFor already holds it for this kind and a thread
            // must not lock a std::shared_mutex twice.
            return databases.Current();
        case CStorageAccess::Kind::Primary: {
            std::shared_lock lock(databases.Lock());
            return databases.Primary();
        }
    }
    return nullptr;
}

std::shared_lock<std::shared_mutex> StoreLockFor(StorageDatabases& databases, CStorageAccess::Kind kind) {
    return kind == CStorageAccess::Kind::Current ? std::shared_lock(databases.Lock())
                                                 : std::shared_lock<std::shared_mutex>();
}

}  // namespace

CStorageAccess::CStorageAccess(StorageDatabases& databases, Kind kind)
    : m_storeLock(StoreLockFor(databases, kind)), m_database(Choose(databases, kind)) {
    MakeStatement();
}

CStorageAccess::CStorageAccess(std::shared_ptr<CProtectedDB> database) : m_database(std::move(database)) {
    MakeStatement();
}

CStorageAccess::~CStorageAccess() {
    // Runs before the members are destroyed, so the database that owns the lock is still there.
    if (m_cacheHeld) {
        m_database->CacheLock().Leave();
    }
}

Kompex::SQLiteDatabase& CStorageAccess::Database() {
    return m_database->Database();
}

void CStorageAccess::MakeStatement() {
    if (m_database) {
        m_statement = std::make_unique<Kompex::SQLiteStatement>(&m_database->Database());
    }
}

CCachedHistoryItems& CStorageAccess::HoldCache() {
    // Entered once however often the cache is asked for, which matches the single Leave in the
    // destructor.
    if (!m_cacheHeld) {
        m_database->CacheLock().Enter();
        m_cacheHeld = true;
    }
    return m_database->Cache();
}
