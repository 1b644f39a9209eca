// Rows of a history database read as the history store reads them: any value of any storage class in any column of
// `Entries` (the file may come from an older version, be damaged or have been edited), with rows of additional
// recipients, through the store's item query and its recents repair. Every item read has an id whose payload file,
// if it may have one at all, lies in the payload folder; every item gives its texts; every item writes itself back
// through the shared insert statement; and a recents entry is made of each.

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/CLock.h"
#include "foundation/CucooClock.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzProcess.h"
#include "history/CAudioCacheStore.h"
#include "history/CHistoryItem.h"
#include "history/CHistorySchema.h"
#include "history/CProtectedDB.h"
#include "history/CRecentItem.h"
#include "history/CStorageAccess.h"
#include "history/HistorySchemaText.h"
#include "history/ItemQuery.h"
#include "history/ItemWrites.h"
#include "history/RecentsRepair.h"
#include "history/sqlite/SQLiteDatabase.h"

namespace {

constexpr int kColumns = 39;
constexpr int kMaxRows = 8;

std::shared_ptr<CProtectedDB> NewDatabase() {
    auto database = std::make_unique<Kompex::SQLiteDatabase>(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    CHistorySchema(fuzz::Log(), 0).CreateSchema(*database);
    sqlite3_exec(database->GetHandle(), "PRAGMA foreign_keys=1;", nullptr, nullptr, nullptr);
    return std::make_shared<CProtectedDB>(fuzz::Log(), std::move(database));
}

// One value of the input, of the storage class its first byte chooses.
void BindValue(fuzz::FuzzInput& input, sqlite3_stmt* statement, int parameter) {
    switch (input.Byte() % 6) {
        case 1:
            sqlite3_bind_int(statement, parameter, static_cast<std::int8_t>(input.Byte()));
            break;
        case 2: {
            std::int64_t value = 0;
            const auto bytes = input.Bytes(sizeof value);
            std::memcpy(&value, bytes.data(), bytes.size());
            sqlite3_bind_int64(statement, parameter, value);
            break;
        }
        case 3: {
            double value = 0;
            const auto bytes = input.Bytes(sizeof value);
            std::memcpy(&value, bytes.data(), bytes.size());
            sqlite3_bind_double(statement, parameter, value);
            break;
        }
        case 4: {
            const auto text = input.Record();
            sqlite3_bind_text(statement, parameter, reinterpret_cast<const char*>(text.data()),
                              static_cast<int>(text.size()), SQLITE_TRANSIENT);
            break;
        }
        case 5: {
            const auto blob = input.Record();
            sqlite3_bind_blob(statement, parameter, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
            break;
        }
        default:
            break;
    }
}

// Rows the constraints refuse are simply not there, as in a real file.
void InsertRows(fuzz::FuzzInput& input, sqlite3* connection, const std::string& sql, int rows, int columns) {
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(connection, sql.c_str(), -1, &insert, nullptr);
    for (int row = 0; row < rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            BindValue(input, insert, column);
        }
        sqlite3_step(insert);
        sqlite3_reset(insert);
        sqlite3_clear_bindings(insert);
    }
    sqlite3_finalize(insert);
}

void Exercise(const std::shared_ptr<CHistoryItem>& item, const CAudioCacheStore& payloads, const std::string& detail) {
    const std::filesystem::path file = payloads.PayloadFilePath(item->GetHistoryId());
    if (!file.empty() && file.parent_path() != fuzz::Root() / "payloads") {
        fuzz::Fail("a stored id names a payload file outside the payload folder", detail);
    }
    const CucooClock clock;
    item->GetDisplayText(clock, true, true);
    item->GetTitle({});
    item->GetAuthorDisplayName();
    item->MatchesText(L"A", {});
    item->IsEmpty();
    item->HasAdditionalRecipients();
    const CRecentItem recent(item);
    recent.GetParticipants().Key();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string detail(reinterpret_cast<const char*>(data), size);
    fuzz::FuzzInput input(data, size);
    const auto stored = NewDatabase();
    sqlite3* connection = stored->Database().GetHandle();
    InsertRows(input, connection, history_schema::InsertEntrySql(), input.Byte() % kMaxRows + 1, kColumns);
    InsertRows(input, connection, history_schema::InsertRecipientSql(), input.Byte() % kMaxRows, 5);
    history::RebuildRecents(stored->Database(), fuzz::Log());
    sqlite3_exec(connection, "DELETE FROM Entries WHERE rowid IN (SELECT rowid FROM Entries LIMIT 1)", nullptr, nullptr,
                 nullptr);
    history::RepairRecents(stored->Database(), fuzz::Log());

    HistoryItemList items;
    {
        CStorageAccess access(stored);
        access.Statement().Prepare("SELECT * FROM Entries");
        history::QueryItems(access, fuzz::Log(), items);
    }
    const CAudioCacheStore payloads(CAudioCacheStore::kDefaultCapacity, fuzz::Root() / "payloads", false, fuzz::Log(),
                                    [](const std::filesystem::path&, std::string*) { return false; });
    const auto copy = NewDatabase();
    THREAD_MISC::CLock insertLock;
    CStorageAccess target(copy);
    for (const auto& item : items) {
        Exercise(item, payloads, detail);
        if (!history::InsertItem(target, insertLock, fuzz::Log(), item)) {
            fuzz::Fail("an item read from a row cannot be written back", detail);
        }
    }
    return 0;
}
