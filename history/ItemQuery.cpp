/*
 * Turns the rows of a prepared query into history items, sharing an object that is still alive in
 * the cache. Items are collected row by row first; new ones with further recipients are remembered
 * and completed after the last row, because loading recipients takes over the statement the rows
 * come from.
 */
#include "history/ItemQuery.h"

#include "history/CCachedHistoryItems.h"
#include "history/CHistoryItem.h"
#include "history/CStorageAccess.h"
#include "history/EntryColumns.h"
#include "history/SqliteErrorLog.h"

namespace {

constexpr std::size_t kReserved = 100;

// The item of the current row; a new one that has further recipients also goes to `withRecipients`.
std::shared_ptr<CHistoryItem> ItemOfRow(const Kompex::SQLiteStatement& row, CCachedHistoryItems& cache, CLogger* logger,
                                        HistoryItemList& withRecipients) {
    try {
        // A live object wins over the row: its fields aren't loaded again, and it isn't queued for
        // its recipients.
        if (auto live = cache.Find(row.GetColumnString(history::kColHistoryId))) {
            return live;
        }
        auto item = CCachedHistoryItems::CreateItemOfType(row.GetColumnInt(history::kColType));
        if (!item) {
            return nullptr;
        }
        item->LoadFromRow(row);
        // Comes after loading, so an item whose row throws doesn't enter the cache half filled.
        cache.Put(item);
        if (item->HasAdditionalRecipients()) {
            withRecipients.push_back(item);
        }
        return item;
    } catch (const Kompex::SQLiteException& error) {
        history::LogSqliteError(logger, L"SQLite can't parse history record; RC %d, Info: %s", error);
        return nullptr;
    }
}

void LoadRecipients(CStorageAccess& access, CLogger* logger, const HistoryItemList& items) {
    for (const auto& item : items) {
        try {
            // Preparing this statement again ends the caller's query, which can't be fetched from
            // any further.
            Kompex::SQLiteStatement& rows = access.Statement();
            rows.Prepare("SELECT * FROM AdditionalRecipients WHERE HistoryId=@hid");
            rows.BindText(1, item->GetHistoryId());
            item->LoadAdditionalRecipients(rows);
        } catch (const Kompex::SQLiteException& error) {
            // Caught for each item, so one failure doesn't keep the remaining items from getting
            // their recipients.
            history::LogSqliteError(logger, L"SQLite can't load extra recipients; RC %d, Info: %s", error);
        }
    }
}

}  // namespace

void history::QueryItems(CStorageAccess& access, CLogger* logger, HistoryItemList& items) {
    CCachedHistoryItems& cache = access.HoldCache();
    items.reserve(items.size() + kReserved);
    HistoryItemList withRecipients;
    try {
        Kompex::SQLiteStatement& rows = access.Statement();
        while (rows.FetchRow()) {
            if (auto item = ItemOfRow(rows, cache, logger, withRecipients)) {
                items.push_back(std::move(item));
            }
        }
    } catch (const Kompex::SQLiteException& error) {
        LogSqliteError(logger, L"SQLite can't get recents history item; RC %d, Info: %s", error);
    }
    // Also runs after a failed query, so the items read before the failure are still completed.
    LoadRecipients(access, logger, withRecipients);
}

std::shared_ptr<CHistoryItem> history::QueryFirstItem(CStorageAccess& access, CLogger* logger) {
    HistoryItemList items;
    // Reads the whole result, and each new item also enters the cache; a limit in the query itself
    // is what keeps this cheap.
    QueryItems(access, logger, items);
    return items.empty() ? nullptr : items.front();
}
