/*
 * Writes history items through the database's shared insert and update statements, each under a
 * lock the caller passes. An insert writes the row, then the recipients through the access's own
 * statement, then fills the cache; only a failed row stops that sequence. SQLite errors are logged
 * here and reach the caller, if at all, as a false result.
 */
#include "history/ItemWrites.h"

#include "foundation/CLock.h"
#include "history/CCachedHistoryItems.h"
#include "history/CHistoryItem.h"
#include "history/CProtectedDB.h"
#include "history/CStorageAccess.h"
#include "history/HistorySchemaText.h"
#include "history/SqliteErrorLog.h"
#include "history/StatementCleanup.h"

namespace {

bool InsertRow(CProtectedDB& database, THREAD_MISC::CLock& insertLock, CLogger* logger, const CHistoryItem& item,
               const wchar_t* failure) {
    THREAD_MISC::CGuard guard(insertLock);
    Kompex::SQLiteStatement& insert = database.InsertStatement();
    // Declared after the guard and so destroyed before it: the shared statement is reset and
    // cleared while the lock is still held, on a failure too.
    const history::StatementCleanup cleanup(insert);
    try {
        item.BindInsert(insert);
        insert.Step();
        return true;
    } catch (const Kompex::SQLiteException& error) {
        history::LogSqliteError(logger, failure, error);
        return false;
    }
}

void InsertRecipients(CStorageAccess& access, CLogger* logger, const CHistoryItem& item) {
    try {
        Kompex::SQLiteStatement& insert = access.Statement();
        insert.Prepare(history_schema::InsertRecipientSql());
        // The item ends the loop by refusing an index: with two recipients, 0 and 1 are written
        // and 2 gives false.
        for (std::size_t index = 0; item.BindAdditionalRecipient(insert, index); ++index) {
            insert.Step();
            // SQLite takes new bindings only after a reset, and clearing keeps one recipient's
            // values out of the next row.
            insert.ResetStatement();
            insert.ClearBoundValues();
        }
    } catch (const Kompex::SQLiteException& error) {
        history::LogSqliteError(logger, L"SQLite can't save add. recipients; RC %d, Info: %s", error);
    }
}

}  // namespace

bool history::InsertItem(CStorageAccess& access, THREAD_MISC::CLock& insertLock, CLogger* logger,
                         const std::shared_ptr<CHistoryItem>& item, const wchar_t* failure) {
    if (!InsertRow(access.Db(), insertLock, logger, *item, failure)) {
        return false;
    }
    if (item->HasAdditionalRecipients()) {
        InsertRecipients(access, logger, *item);
    }
    access.HoldCache().Put(item);
    return true;
}

bool history::UpdateItemRow(CStorageAccess& access, THREAD_MISC::CLock& updateLock, CLogger* logger,
                            const CHistoryItem& item) {
    THREAD_MISC::CGuard guard(updateLock);
    Kompex::SQLiteStatement& update = access.Db().UpdateStatement();
    const StatementCleanup cleanup(update);
    try {
        item.BindUpdate(update);
        update.Step();
        // Tells that the statement ran, not that a row matched it.
        return true;
    } catch (const Kompex::SQLiteException& error) {
        LogSqliteError(logger, L"SQLite can't update history item; RC %d, Info: %s", error);
        return false;
    }
}
