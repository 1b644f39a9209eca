/*
 * Prepares the insert and update statements once, on the connection it takes over, for all later
 * item writes to share.
 */
#include "history/CProtectedDB.h"

#include "foundation/CLogger.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/HistorySchemaText.h"
#include "history/SqliteErrorLog.h"

CProtectedDB::CProtectedDB(CLogger* logger, std::unique_ptr<Kompex::SQLiteDatabase> database)
    : m_database(std::move(database)), m_insert(m_database.get()), m_update(m_database.get()) {
    // One try covers both: if the insert statement fails, the update statement is not prepared
    // either.
    try {
        m_insert.Prepare(history_schema::InsertEntrySql());
        m_update.Prepare(history_schema::UpdateEntrySql());
    } catch (const Kompex::SQLiteException& error) {
        LogTag(logger, kLogTagStorage, kLogError, L"SQLite can't init queries. RC %d, info: %s", error.GetCode(),
               SqliteErrorInfo(error));
    }
}

CProtectedDB::~CProtectedDB() = default;
