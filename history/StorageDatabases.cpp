/*
 * Changes which databases the store holds and which one is current.
 */
#include "history/StorageDatabases.h"

#include "history/CProtectedDB.h"

void StorageDatabases::SetPrimary(std::shared_ptr<CProtectedDB> database, bool file) {
    m_primary = std::move(database);
    m_primaryIsFile = file;
}

void StorageDatabases::MakeSecondCurrent(std::shared_ptr<CProtectedDB> database) {
    m_second = std::move(database);
    m_secondCurrent = true;
}

// Current gives null afterwards, while a database whose pointer a caller still holds lives on.
void StorageDatabases::ReleaseAll() {
    m_secondCurrent = false;
    m_second.reset();
    m_primary.reset();
    m_primaryIsFile = false;
}
