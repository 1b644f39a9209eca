#pragma once

#include <memory>
#include <shared_mutex>

class CProtectedDB;

// The databases of the history store with the store lock. The primary is the user's database file (until the file
// opens, and when it cannot be opened, an in-memory database); the second is the in-memory copy the store runs on
// while history is off or a maintenance works on the file, and it is then the current one. Every operation holds
// the store lock shared for its whole run; making a database primary and switching between the two hold it
// exclusively.
class StorageDatabases {
public:
    std::shared_mutex& Lock() { return m_lock; }

    // Under the store lock, shared or exclusive.
    std::shared_ptr<CProtectedDB> Current() const { return m_secondCurrent ? m_second : m_primary; }
    std::shared_ptr<CProtectedDB> Primary() const { return m_primary; }
    std::shared_ptr<CProtectedDB> Second() const { return m_second; }
    bool IsSecondCurrent() const { return m_secondCurrent; }
    bool IsPrimaryFile() const { return m_primaryIsFile; }

    // Under the store lock held exclusively.
    void SetPrimary(std::shared_ptr<CProtectedDB> database, bool file);
    void MakeSecondCurrent(std::shared_ptr<CProtectedDB> database);
    // The primary is current again; the second is kept until it is released.
    void MakePrimaryCurrent() { m_secondCurrent = false; }
    void ReleaseSecond() { m_second.reset(); }
    void ReleaseAll();

private:
    std::shared_mutex m_lock;
    std::shared_ptr<CProtectedDB> m_primary;
    std::shared_ptr<CProtectedDB> m_second;
    bool m_secondCurrent = false;
    bool m_primaryIsFile = false;
};
