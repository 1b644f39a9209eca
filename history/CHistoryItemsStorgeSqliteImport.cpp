/*
 * Moves the legacy history into the SQLite database: the answered times first, then the items with
 * their audio payloads. ImportLegacyHistory sets the order, and each of the two helpers opens its
 * own CStorageAccess and does nothing when it gets none. Neither helper returns a result, so a row
 * that fails to go in shows up just in the log.
 */
#include "client/CClient.h"
#include "contacts/CBuddyList.h"
#include "foundation/CLogger.h"
#include "history/AnsweredItems.h"
#include "history/CHistoryItem.h"
#include "history/CHistoryItemStorageJson.h"
#include "history/CHistoryItemsStorgeSqlite.h"
#include "history/CStorageAccess.h"
#include "history/HistoryTime.h"
#include "history/ItemWrites.h"
#include "history/SqliteErrorLog.h"
#include "history/sqlite/SQLiteStatement.h"

// The legacy files stay as they were: the import only reads them, and a new database file beside them is what
// keeps it from running again.
void CHistoryItemsStorgeSqlite::ImportLegacyHistory() {
    ImportAnsweredOverrides();
    DeleteAll();
    m_legacyStore->Load(1);
    HistoryItemList items;
    m_legacyStore->Search(std::wstring(), 0, items, 0);
    ImportLegacyItems(items);
}

void CHistoryItemsStorgeSqlite::ImportAnsweredOverrides() {
    AnsweredStore answered;
    ReadAnsweredItems(answered, m_folder, history::AnsweredFileName(FileUserName()));
    CStorageAccess access(m_databases);
    if (!access) {
        return;
    }
    Kompex::SQLiteStatement& statement = access.Statement();
    for (const auto& [recentId, time] : answered.Times()) {
        // The try sits inside the loop, so a row that fails is logged and the next one still goes
        // in.
        try {
            statement.Prepare("INSERT INTO AnsweredTimestamps (RecentId,Timestamp) VALUES (@RId,@dt)");
            statement.BindText(1, recentId);
            // Stored in the same unit as the items' times, because the query for the first
            // unanswered item compares the two.
            statement.BindInteger64(2, history::FileTimeToStoredSeconds(time));
            statement.Step();
        } catch (const Kompex::SQLiteException& error) {
            history::LogSqliteError(m_logger, L"SQLite can't import answered overrides; RC %d, Info: %s", error);
        }
    }
}

// Without a journal while the rows go in, as the database is new and holds nothing else; a failed row ends the
// import, whose rows so far stay.
void CHistoryItemsStorgeSqlite::ImportLegacyItems(const HistoryItemList& items) {
    CStorageAccess access(m_databases);
    if (!access) {
        return;
    }
    Kompex::SQLiteStatement& statement = access.Statement();
    try {
        statement.RunSql("PRAGMA journal_mode = OFF;");
    } catch (const Kompex::SQLiteException& error) {
        history::LogSqliteError(m_logger, L"SQLite can't switch JM off; RC %d, Info: %s", error);
    }
    const auto contacts = m_client->GetBuddyList();
    for (const auto& item : items) {
        // Without a buddy list the items go in with their contacts unresolved.
        if (contacts) {
            item->ResolveContact(*contacts);
        }
        if (!history::InsertItem(access, m_insertLock, m_logger, item,
                                 L"SQLite can't import history item; RC %d, Info: %s")) {
            break;
        }
        // The payload is stored after its row went in, so a failed row leaves no payload behind;
        // an empty payload is skipped.
        if (item->IsAudio()) {
            if (const AudioPayload payload = m_legacyStore->GetAudioPayload(item); payload.size > 0) {
                m_payloads.Put(item->GetHistoryId(), payload, true);
            }
        }
    }
    // Reached after a break as well, so later writes have a journal again even when the import
    // ended early.
    try {
        statement.RunSql("PRAGMA journal_mode = MEMORY;");
    } catch (const Kompex::SQLiteException& error) {
        history::LogSqliteError(m_logger, L"SQLite can't switch JM to memory mode; RC %d, Info: %s", error);
    }
    m_schema.SaveMaintenanceInfo(access.Database());
}
