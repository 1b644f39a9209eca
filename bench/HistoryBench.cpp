#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/LargeHistory.h"
#include "bench/TimesReporter.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "foundation/CLock.h"
#include "history/CAudioInHistoryItem.h"
#include "history/CHistoryItemsStorgeSqlite.h"
#include "history/CHistorySchema.h"
#include "history/CTextMessageHistoryItem.h"
#include "history/HistorySchemaText.h"
#include "history/SharedItemLock.h"
#include "history/sqlite/SQLiteDatabase.h"
#include "history/sqlite/SQLiteStatement.h"
#include "history/sqlite/SqliteSetup.h"
#include "tests/contacts/QuietBuddyListServices.h"
#include "tests/history/HistoryItemSupport.h"
#include "tests/support/RecordingClient.h"

// The history store against raw SQLite doing the same database work: adding 100 000 text and voice items to a new
// file (the same insert statement with the same bindings, pragmas and one transaction per insert), and reading a
// page of 20 from a file of 1 000 000 items over 1 000 contacts (the same query, every column of its rows read).
// Opening that large file, as a user with a large history does at every start, is measured against the one
// integrity check of the file that an opening cannot do without; the page is read from a store opened once, so
// that its figure is the page's. The files lie on a memory file system where there is one, so that the figures are
// the work of the store and of SQLite rather than the disk's syncs. After the runs the ratios are printed.

namespace {

using bench::ContactKey;
using bench::Exec;
using bench::Folder;
using bench::kContacts;
using bench::kDatabase;
using bench::kFileFlags;
using bench::LargeFolder;

constexpr int kInserts = 100000;
constexpr int kPage = 20;

struct Client {
    test::RecordingClient client;
    std::shared_ptr<BUDDY_::CBuddyList> list =
        std::make_shared<BUDDY_::CBuddyList>(&client, test::QuietBuddyListServices());

    Client() { client.SetResult("GetBuddyList", list); }
};

Client& SharedClient() {
    static Client client;
    return client;
}

// One value as an item bound it.
struct Bound {
    int type = SQLITE_NULL;
    std::int64_t integer = 0;
    double real = 0;
    std::string text;
};

// The items to add, half texts and half voice items over 100 contacts, with their bindings read back from a scratch
// database into which they were inserted.
struct InsertSet {
    std::vector<std::shared_ptr<CHistoryItem>> items;
    std::vector<std::vector<Bound>> bindings;

    InsertSet() {
        history_test::Contacts contacts;
        std::vector<std::shared_ptr<BUDDY_::CBuddy>> peers;
        for (int index = 0; index < 100; ++index) {
            peers.push_back(contacts.Make(L"peer" + std::to_wstring(index), L"Peer Number " + std::to_wstring(index)));
        }
        for (int index = 0; index < kInserts; ++index) {
            const auto& peer = peers[static_cast<std::size_t>(index) % peers.size()];
            if (index % 2 == 0) {
                items.push_back(std::make_shared<CTextMessageHistoryItem>(*peer, L"a text of the benchmark"));
            } else {
                IncomingVoiceDetails details{};
                details.time.value = 133000000000000000ULL + static_cast<std::uint64_t>(index) * 10000000ULL;
                details.codecName = "opus";
                details.sender = peer;
                auto voice = std::make_shared<CAudioInHistoryItem>(&history::SharedItemLock(), details);
                voice->TakeFinalPackets({history_test::Packet(1, 8, 0), {history_test::Packet(2, 40, 2400)}});
                items.push_back(voice);
            }
        }
        ReadBindings();
    }

    void ReadBindings() {
        Kompex::SQLiteDatabase scratch(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        CHistorySchema(nullptr, 0).CreateSchema(scratch);
        Kompex::SQLiteStatement insert(&scratch);
        insert.Prepare(history_schema::InsertEntrySql());
        sqlite3_exec(scratch.GetHandle(), "BEGIN", nullptr, nullptr, nullptr);
        for (const auto& item : items) {
            item->BindInsert(insert);
            insert.Step();
            insert.ResetStatement();
            insert.ClearBoundValues();
        }
        sqlite3_exec(scratch.GetHandle(), "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_stmt* rows = nullptr;
        sqlite3_prepare_v2(scratch.GetHandle(), "SELECT * FROM Entries ORDER BY rowid", -1, &rows, nullptr);
        while (sqlite3_step(rows) == SQLITE_ROW) {
            std::vector<Bound> row(static_cast<std::size_t>(sqlite3_column_count(rows)));
            for (int column = 0; column < sqlite3_column_count(rows); ++column) {
                Bound& value = row[static_cast<std::size_t>(column)];
                value.type = sqlite3_column_type(rows, column);
                value.integer = sqlite3_column_int64(rows, column);
                value.real = sqlite3_column_double(rows, column);
                if (value.type == SQLITE_TEXT) {
                    value.text = reinterpret_cast<const char*>(sqlite3_column_text(rows, column));
                }
            }
            bindings.push_back(std::move(row));
        }
        sqlite3_finalize(rows);
    }
};

InsertSet& Inserts() {
    static InsertSet set;
    return set;
}

// A connection configured as the store configures its file: defensive, exclusive, write-ahead log, synchronous
// "extra" and foreign keys.
std::unique_ptr<Kompex::SQLiteDatabase> RawFile(const std::string& name) {
    auto database = std::make_unique<Kompex::SQLiteDatabase>(Folder().Path(name).string(), kFileFlags);
    history::EnableSqliteDefensiveMode(*database);
    Exec(database->GetHandle(), "PRAGMA locking_mode=EXCLUSIVE; BEGIN; COMMIT;");
    Exec(database->GetHandle(), "PRAGMA journal_mode=WAL; PRAGMA synchronous=3; PRAGMA foreign_keys=1;");
    return database;
}

void BindRow(sqlite3_stmt* insert, const std::vector<Bound>& row) {
    for (std::size_t column = 0; column < row.size(); ++column) {
        const Bound& value = row[column];
        const int parameter = static_cast<int>(column + 1);
        if (value.type == SQLITE_INTEGER) {
            sqlite3_bind_int64(insert, parameter, value.integer);
        } else if (value.type == SQLITE_FLOAT) {
            sqlite3_bind_double(insert, parameter, value.real);
        } else if (value.type == SQLITE_TEXT) {
            sqlite3_bind_text(insert, parameter, value.text.data(), static_cast<int>(value.text.size()),
                              SQLITE_TRANSIENT);
        }
    }
}

void RawInsert(benchmark::State& state) {
    const InsertSet& set = Inserts();
    const auto database = RawFile("raw_insert_db");
    CHistorySchema(nullptr, 0).CreateSchema(*database);
    sqlite3_stmt* insert = nullptr;
    const std::string sql = history_schema::InsertEntrySql();
    sqlite3_prepare_v2(database->GetHandle(), sql.c_str(), -1, &insert, nullptr);
    std::size_t index = 0;
    for (auto _ : state) {
        BindRow(insert, set.bindings[index++ % set.bindings.size()]);
        if (sqlite3_step(insert) != SQLITE_DONE) {
            state.SkipWithError("insert failed");
        }
        sqlite3_reset(insert);
        sqlite3_clear_bindings(insert);
    }
    sqlite3_finalize(insert);
}

void StoreAddItem(benchmark::State& state) {
    const InsertSet& set = Inserts();
    CHistoryItemsStorgeSqlite store(&SharedClient().client, L"bench", Folder().Path("store_insert"), {});
    store.Load(0);
    std::size_t index = 0;
    for (auto _ : state) {
        store.AddItem(set.items[index++ % set.items.size()]);
    }
}

constexpr char kPageQuery[] =
    "SELECT * FROM (SELECT * FROM Entries WHERE ContactId=@cid ORDER BY Timestamp DESC LIMIT @lim) ORDER BY "
    "Timestamp ASC";

void RawContactPage(benchmark::State& state) {
    const std::filesystem::path folder = LargeFolder();
    Kompex::SQLiteDatabase database((folder / kDatabase).string(), kFileFlags);
    sqlite3_stmt* page = nullptr;
    sqlite3_prepare_v2(database.GetHandle(), kPageQuery, -1, &page, nullptr);
    int contact = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string key = ContactKey(contact++ % kContacts);
        sqlite3_bind_text(page, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(page, 2, kPage);
        int rows = 0;
        while (sqlite3_step(page) == SQLITE_ROW) {
            for (int column = 0; column < sqlite3_column_count(page); ++column) {
                bytes += static_cast<std::size_t>(sqlite3_column_bytes(page, column));
            }
            ++rows;
        }
        sqlite3_reset(page);
        if (rows != kPage) {
            state.SkipWithError("a page of the wrong length");
        }
    }
    benchmark::DoNotOptimize(bytes);
    sqlite3_finalize(page);
}

void RawIntegrityCheck(benchmark::State& state) {
    Kompex::SQLiteDatabase database((LargeFolder() / kDatabase).string(), kFileFlags);
    for (auto _ : state) {
        sqlite3_stmt* check = nullptr;
        sqlite3_prepare_v2(database.GetHandle(), "PRAGMA INTEGRITY_CHECK(1)", -1, &check, nullptr);
        std::string text;
        while (sqlite3_step(check) == SQLITE_ROW) {
            text.append(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)));
        }
        sqlite3_finalize(check);
        if (text != "ok") {
            state.SkipWithError("the large file fails its integrity check");
        }
    }
}

// The closing (which compacts the file) is left out: it is not part of the opening.
void StoreOpenLarge(benchmark::State& state) {
    const std::filesystem::path folder = LargeFolder();
    for (auto _ : state) {
        auto store = std::make_unique<CHistoryItemsStorgeSqlite>(&SharedClient().client, L"bench", folder,
                                                                 std::function<void()>());
        store->Load(0);
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
}

// The store on the large file, opened once for all the page runs, and the contacts whose pages they read.
struct LargeStore {
    CHistoryItemsStorgeSqlite store{&SharedClient().client, L"bench", LargeFolder(), {}};
    std::vector<std::shared_ptr<BUDDY_::CItem>> contacts;

    LargeStore() {
        store.Load(0);
        for (int contact = 0; contact < kContacts; ++contact) {
            contacts.push_back(
                SharedClient().list->FindOrMakeItem(ContactKey(contact), L"contact" + std::to_wstring(contact), false));
        }
    }
};

LargeStore& OpenedLargeStore() {
    static LargeStore large;
    return large;
}

void StoreContactPage(benchmark::State& state) {
    LargeStore& large = OpenedLargeStore();
    int contact = 0;
    for (auto _ : state) {
        HistoryItemList items;
        large.store.GetContactPage(large.contacts[static_cast<std::size_t>(contact++ % kContacts)], items, kPage);
        if (items.size() != kPage) {
            state.SkipWithError("a page of the wrong length");
        }
    }
}

BENCHMARK(RawInsert)->Iterations(kInserts)->Unit(benchmark::kMicrosecond);
BENCHMARK(StoreAddItem)->Iterations(kInserts)->Unit(benchmark::kMicrosecond);
// The opening first, so that both page runs read the file as the opening's closing compacted it.
BENCHMARK(RawIntegrityCheck)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(StoreOpenLarge)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(RawContactPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(StoreContactPage)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    history::ConfigureSqliteSerializedMode();
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string iterations = "/iterations:" + std::to_string(kInserts);
    reporter.PrintRatio("StoreAddItem" + iterations, "RawInsert" + iterations);
    reporter.PrintRatio("StoreOpenLarge/iterations:1", "RawIntegrityCheck/iterations:1");
    reporter.PrintRatio("StoreContactPage", "RawContactPage");
    benchmark::Shutdown();
    return 0;
}
