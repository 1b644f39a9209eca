/*
 * Carries out the store's changes to the Entries, Recents and AnsweredTimestamps tables. The
 * writes open a CStorageAccess on m_databases and give up when it tests false; the statement
 * object, the database and the cache of live items are all reached through it. A Kompex exception
 * from the statements run here is logged and becomes a false result or a plain return, so callers
 * need no handler for it. Deletions remove rows first and touch the cache and the payload files
 * only afterwards, and history::RepairRecents then brings the recents back in line with the rows
 * that are left.
 */
#include <algorithm>

#include "contacts/CItem.h"
#include "foundation/Clocks.h"
#include "history/CCachedHistoryItems.h"
#include "history/CHistoryItem.h"
#include "history/CHistoryItemsStorgeSqlite.h"
#include "history/CProtectedDB.h"
#include "history/CStorageAccess.h"
#include "history/HistoryTime.h"
#include "history/ItemWrites.h"
#include "history/RecentsRepair.h"
#include "history/RetentionTrim.h"
#include "history/SqliteErrorLog.h"
#include "history/StoreSettings.h"
#include "history/sqlite/SQLiteStatement.h"

namespace {

// Ids bound per delete statement, well below SQLite's limit of bound parameters.
constexpr std::size_t kIdsPerDelete = 500;

// "DELETE FROM Entries WHERE HistoryId IN (?,?,...)" with `count` parameters: only placeholders are joined, every
// id is bound.
std::string DeleteIdsSql(std::size_t count) {
    // A count of 3 gives "IN (?,?,?)". A count of 0 would give "IN ()", but DeleteRows never asks
    // for it, since its loop runs only while ids remain.
    std::string sql("DELETE FROM Entries WHERE HistoryId IN (");
    for (std::size_t index = 0; index < count; ++index) {
        sql.append(index == 0 ? "?" : ",?");
    }
    return sql.append(1, ')');
}

// Null entries are skipped, so the result can be shorter than `items`; a list of nothing but nulls
// gives no ids, and DeleteItems then returns false without opening the databases.
std::vector<std::string> IdsOf(const HistoryItemList& items) {
    std::vector<std::string> ids;
    for (const auto& item : items) {
        if (item) {
            ids.push_back(item->GetHistoryId());
        }
    }
    return ids;
}

}  // namespace

bool CHistoryItemsStorgeSqlite::AddItem(const std::shared_ptr<CHistoryItem>& item) {
    if (!item) {
        return false;
    }
    CStorageAccess access(m_databases);
    // The insert comes before the m_memoryOnly test, so a memory-only store still takes the item
    // but reports false: true means that the row was inserted and the store is not memory-only.
    return access && history::InsertItem(access, m_insertLock, m_logger, item) && !m_memoryOnly;
}

// The item hands its packets over once, so its payload is stored even when the row cannot be written now: the
// next update of the row finds it, where dropping it would lose the recording.
bool CHistoryItemsStorgeSqlite::UpdateItem(const std::shared_ptr<CHistoryItem>& item, HistoryItemList*) {
    if (!item) {
        return false;
    }
    AudioPayload payload;
    if (item->HasAudio() || item->IsAudio()) {
        payload = item->GetAudioPayload();
    }
    // The inner block ends the access before the payload is stored, so the databases are not held
    // during m_payloads.Put.
    bool updated = false;
    {
        CStorageAccess access(m_databases);
        updated = access && history::UpdateItemRow(access, m_updateLock, m_logger, *item);
    }
    // Does not depend on `updated`. A size of 0 means there is nothing to store, either because
    // the item has no audio or because its payload came back empty.
    if (payload.size > 0) {
        m_payloads.Put(item->GetHistoryId(), payload, false);
    }
    return updated;
}

// Prepares, binds and steps the statements in the order given. The same `bind` runs for each of
// them, so all statements of one call must take the same parameters at the same positions. An
// exception ends the list: the statements after the failing one are not run, and `failure` is
// logged with the error.
bool CHistoryItemsStorgeSqlite::RunWrites(std::initializer_list<const char*> sqls, const wchar_t* failure,
                                          const Binder& bind) {
    CStorageAccess access(m_databases);
    if (!access) {
        return false;
    }
    try {
        for (const char* sql : sqls) {
            Kompex::SQLiteStatement& statement = access.Statement();
            statement.Prepare(sql);
            bind(statement);
            statement.Step();
        }
        return true;
    } catch (const Kompex::SQLiteException& error) {
        history::LogSqliteError(m_logger, failure, error);
        return false;
    }
}

void CHistoryItemsStorgeSqlite::DeleteRecent(const std::string& recentId) {
    // Both statements have @rid as their only parameter, so one binder serves both. The history
    // rows themselves stay; they only lose their link to the deleted recent.
    RunWrites({"DELETE FROM Recents WHERE RecentId=@rid", "UPDATE Entries SET RecentId=NULL WHERE RecentId=@rid"},
              L"SQLite can't delete recent item; RC %d, Info: %s",
              [&](Kompex::SQLiteStatement& statement) { statement.BindText(1, recentId); });
}

void CHistoryItemsStorgeSqlite::SetItemRead(const std::shared_ptr<CHistoryItem>& item) {
    if (item) {
        // SQLite numbers named parameters by first appearance, so @rd is 1 and @hid is 2;
        // reordering the SQL means changing the binder too. The flag is read from the item, so the
        // caller must have set it on the item before.
        RunWrites({"UPDATE Entries SET Read=@rd WHERE HistoryId=@hid"},
                  L"SQLite can't set contact history read; RC %d, Info: %s", [&](Kompex::SQLiteStatement& statement) {
                      statement.BindFlag(1, item->IsRead());
                      statement.BindText(2, item->GetHistoryId());
                  });
    }
}

void CHistoryItemsStorgeSqlite::SetRecentAnswered(const std::string& recentId, plat::FILETIME time) {
    // A zero `time` stands for now; any other value is converted to the seconds that the table
    // stores.
    const std::int64_t seconds = time.value == 0 ? GetUnixTime() : history::FileTimeToStoredSeconds(time);
    RunWrites({"REPLACE INTO AnsweredTimestamps (RecentId,Timestamp) VALUES (@rid,@ts)"},
              L"SQLite can't override recent answered RC %d, Info: %s", [&](Kompex::SQLiteStatement& statement) {
                  statement.BindText(1, recentId);
                  statement.BindInteger64(2, seconds);
              });
}

// The row is picked by server id, contact and direction together. The unnamed int has no part in
// it.
void CHistoryItemsStorgeSqlite::UpdateDeliveryStatus(const std::string& contactId, const std::string& serverId, int,
                                                     bool incoming, std::uint32_t status) {
    CStorageAccess access(m_databases);
    if (!access) {
        return;
    }
    try {
        Kompex::SQLiteStatement& statement = access.Statement();
        statement.Prepare(
            "UPDATE Entries SET DeliveryStatus=@deliv WHERE UniqueServerId=@unsid AND ContactId=@cid AND "
            "Incoming=@inc");
        statement.BindInteger64(1, status);
        statement.BindText(2, serverId);
        statement.BindText(3, contactId);
        statement.BindFlag(4, incoming);
        statement.Step();
    } catch (const Kompex::SQLiteException& error) {
        history::LogSqliteError(m_logger, L"SQLite can't update delivery status; RC %d, Info: %s", error);
    }
    // A sent item has its own history id as its server id, so the cache, which is searched by
    // history id, can be asked with `serverId`. That does not hold for received items, so they are
    // left out. This step also runs after a logged SQL error.
    if (!incoming) {
        if (const auto live = access.HoldCache().Find(serverId)) {
            live->SetDeliveryStatus(status);
        }
    }
}

void CHistoryItemsStorgeSqlite::MarkContactRead(const std::shared_ptr<BUDDY_::CItem>& contact, HistoryItemList& items) {
    CStorageAccess access(m_databases);
    if (!contact || !access) {
        return;
    }
    const std::string contactId = contact->GetKey();
    CCachedHistoryItems& cache = access.HoldCache();
    try {
        Kompex::SQLiteStatement& statement = access.Statement();
        // The unread ids have to be read before the update below, after which no row of the
        // contact would match Read=0 any more.
        statement.Prepare("SELECT HistoryId FROM Entries WHERE ContactId=@cid AND Read=0");
        statement.BindText(1, contactId);
        while (statement.FetchRow()) {
            // Only items that are live in the cache are handed back, because only they have an
            // object whose flag must follow. Unread rows without one are covered by the update
            // alone.
            if (auto live = cache.Find(statement.GetColumnString(0))) {
                items.push_back(std::move(live));
            }
        }
        statement.Prepare("UPDATE Entries SET Read=1 WHERE ContactId=@cid");
        statement.BindText(1, contactId);
        statement.Step();
    } catch (const Kompex::SQLiteException& error) {
        history::LogSqliteError(m_logger, L"SQLite can't set contact history read; RC %d, Info: %s", error);
    }
}

bool CHistoryItemsStorgeSqlite::DeleteItems(const HistoryItemList& items) {
    const std::vector<std::string> ids = IdsOf(items);
    if (ids.empty()) {
        return false;
    }
    CStorageAccess access(m_databases);
    if (!access) {
        return false;
    }
    const bool deleted = DeleteRows(access, ids);
    // Runs even when DeleteRows failed, because earlier batches may already have removed rows that
    // the recents refer to.
    history::RepairRecents(access.Database(), m_logger);
    return deleted;
}

// Each statement's ids leave the cache and lose their payload files once their rows are gone, so that a failure
// part of the way leaves no row without its payload.
bool CHistoryItemsStorgeSqlite::DeleteRows(CStorageAccess& access, const std::vector<std::string>& historyIds) {
    // Works in batches: 1200 ids make three statements with 500, 500 and 200 parameters. If a
    // batch fails, the earlier ones stay deleted and the later ones are not tried.
    for (std::size_t first = 0; first < historyIds.size(); first += kIdsPerDelete) {
        const std::size_t count = std::min(kIdsPerDelete, historyIds.size() - first);
        try {
            Kompex::SQLiteStatement& statement = access.Statement();
            statement.Prepare(DeleteIdsSql(count));
            for (std::size_t index = 0; index < count; ++index) {
                // SQLite counts parameters from 1 and each batch starts over: in the second batch,
                // parameter 1 takes historyIds[500].
                statement.BindText(static_cast<int>(index + 1), historyIds[first + index]);
            }
            statement.Step();
        } catch (const Kompex::SQLiteException& error) {
            history::LogSqliteError(m_logger, L"SQLite can't delete history items; RC %d, Info: %s", error);
            return false;
        }
        CCachedHistoryItems& cache = access.HoldCache();
        for (std::size_t index = first; index < first + count; ++index) {
            cache.Remove(historyIds[index]);
            m_payloads.DeletePayloadFile(historyIds[index]);
        }
    }
    return true;
}

bool CHistoryItemsStorgeSqlite::DeleteAll() {
    CStorageAccess access(m_databases);
    if (!access) {
        return false;
    }
    std::vector<std::string> voiceIds;
    try {
        Kompex::SQLiteStatement& statement = access.Statement();
        // The ids that need their payload files deleted are collected first, since they can't be
        // looked up once the rows are gone.
        statement.Prepare("SELECT HistoryId FROM Entries WHERE Type IN (1,2)");
        while (statement.FetchRow()) {
            voiceIds.push_back(statement.GetColumnString(0));
        }
        statement.RunSql("DELETE FROM Entries");
        statement.RunSql("DELETE FROM Recents");
    } catch (const Kompex::SQLiteException& error) {
        history::LogSqliteError(m_logger, L"SQLite can't delete all history all items; RC %d, Info: %s", error);
        return false;
    }
    // Reached only when both deletes went through; after an exception the cache and the payload
    // files stay as they were.
    access.HoldCache().Clear();
    for (const std::string& historyId : voiceIds) {
        m_payloads.DeletePayloadFile(historyId);
    }
    return true;
}

// Trims only while the primary file is in use and the second database is not the current one. The
// limit in hours is asked for at each call, and the recents are repaired only if the trim returns
// true.
void CHistoryItemsStorgeSqlite::DropBeyondRetention(std::optional<std::size_t> budget) {
    CStorageAccess access(m_databases);
    if (!access || !m_databases.IsPrimaryFile() || m_databases.IsSecondCurrent()) {
        return;
    }
    RetentionTrim trim(access.Database(), m_logger, m_payloads,
                       history::ReadStoreSettings(m_client).contactHistoryHours);
    if (trim.Run(budget)) {
        history::RepairRecents(access.Database(), m_logger);
    }
}
