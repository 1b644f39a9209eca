#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "history/CStorageTableExport.h"
#include "history/HistorySchemaText.h"
#include "tests/history/HistoryDatabaseFixture.h"

namespace {

using history_test::Exec;
using history_test::Row;
using Payloads = std::map<std::string, std::vector<std::uint8_t>>;

constexpr std::size_t kPageSize = 4096;

std::string Id(int n) {
    char id[16];
    std::snprintf(id, sizeof id, "id-%04d", n);
    return id;
}

std::vector<std::uint8_t> PayloadOf(int n, std::size_t size) {
    std::vector<std::uint8_t> payload(size);
    for (std::size_t i = 0; i < size; ++i) {
        payload[i] = static_cast<std::uint8_t>(n * 31 + i);
    }
    return payload;
}

class StorageExportTest : public history_test::HistoryDatabaseFixture {
protected:
    StorageExportTest() { m_schema.CreateSchema(*m_database); }

    // An entry with a voice length and its payload row in the old table.
    void AddStored(const std::string& id, const std::vector<std::uint8_t>& payload) {
        Exec(Handle(), "INSERT INTO Entries (Type, HistoryId, Timestamp, Duration) VALUES (1, '" + id + "', 1, 700);");
        sqlite3_stmt* insert = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(Handle(), "INSERT INTO Storage VALUES (?, ?, ?)", -1, &insert, nullptr),
                  SQLITE_OK);
        sqlite3_bind_text(insert, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_blob(insert, 2, payload.data(), static_cast<int>(payload.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 3, static_cast<int>(payload.size()));
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_finalize(insert);
    }

    bool StorageExists() { return !Query("SELECT 1 FROM sqlite_master WHERE name = 'Storage'").empty(); }
};

// Payloads are read in pages of 100 by key; every count around a page boundary reaches the writer whole, rows
// without payload bytes are skipped, and the table goes only afterwards.
TEST_F(StorageExportTest, EveryPayloadIsExportedAcrossPageBoundariesAndTheTableDropped) {
    for (int count : {0, 1, 99, 100, 101, 200, 250}) {
        SCOPED_TRACE(count);
        if (count > 0) {
            Exec(Handle(), history_schema::CreateTablesSql().back());  // dropped by the previous round
        }
        Payloads expected;
        Exec(Handle(), "BEGIN;");
        for (int n = count - 1; n >= 0; --n) {  // stored against key order, so that paging must follow the keys
            const auto payload = PayloadOf(n, static_cast<std::size_t>(n % 4) * 33);
            AddStored(Id(n), payload);
            if (!payload.empty()) {
                expected[Id(n)] = payload;
            }
        }
        Exec(Handle(), "COMMIT;");
        m_payloads.clear();
        EXPECT_TRUE(CStorageTableExport(&m_logger).Run(*m_database, RecordPayloads()));
        EXPECT_EQ(m_payloads, expected);
        EXPECT_FALSE(StorageExists());
        EXPECT_EQ(Query("SELECT COUNT(1) FROM Entries WHERE Duration <> 700"), (std::vector<Row>{{"I:0"}}));
        Exec(Handle(), "DELETE FROM Entries;");
    }
    EXPECT_EQ(Failures(), 0u);
}

TEST_F(StorageExportTest, OnlyEntriesThatClaimAVoiceLengthWithoutPayloadLoseIt) {
    AddStored("stored", PayloadOf(1, 10));
    Exec(Handle(),
         "INSERT INTO Entries (Type, HistoryId, Timestamp, Duration) VALUES (1, 'lost', 1, 900), (7, 'text', 1, 0),"
         "(1, 'unknown', 1, NULL);");
    EXPECT_TRUE(CStorageTableExport(&m_logger).Run(*m_database, RecordPayloads()));
    EXPECT_EQ(Query("SELECT HistoryId, Duration FROM Entries ORDER BY HistoryId"),
              (std::vector<Row>{{"T:lost", "I:0"}, {"T:stored", "I:700"}, {"T:text", "I:0"}, {"T:unknown", "NULL"}}));
}

// A new database has the table from its first open but keeps its payloads in files: its items keep their voice
// lengths when the next open drops the empty table.
TEST_F(StorageExportTest, AnEmptyTableIsDroppedWithoutTouchingTheVoiceLengths) {
    Exec(Handle(), "INSERT INTO Entries (Type, HistoryId, Timestamp, Duration) VALUES (1, 'in a file', 1, 900);");
    EXPECT_TRUE(CStorageTableExport(&m_logger).Run(*m_database, RecordPayloads()));
    EXPECT_EQ(Query("SELECT HistoryId, Duration FROM Entries"), (std::vector<Row>{{"T:in a file", "I:900"}}));
    EXPECT_FALSE(StorageExists());
    EXPECT_TRUE(m_payloads.empty());
}

// A page that cannot be read must not end the export as if all were done: the table stays, with every payload,
// for the next open to try again, and nothing claims the export or compaction happened.
TEST_F(StorageExportTest, AFailedPageKeepsTheTableAndSkipsTheCompaction) {
    Exec(Handle(), "BEGIN;");
    for (int n = 0; n < 150; ++n) {
        AddStored(Id(n), n == 120 ? std::vector<std::uint8_t>(5 * kPageSize, 0xAB) : PayloadOf(n, 16));
    }
    Exec(Handle(), "COMMIT;");
    m_database.reset();
    // Break the overflow chain of the large payload, so that reading it fails part-way through the second page.
    std::fstream file(Path(), std::ios::in | std::ios::out | std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    int broken = 0;
    for (std::size_t page = 0; page + kPageSize <= bytes.size(); page += kPageSize) {
        const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(page);
        const bool payloadPage = std::all_of(first + 4, first + 64, [](char c) { return c == '\xAB'; });
        if (payloadPage && std::any_of(first, first + 4, [](char c) { return c != 0; })) {
            file.seekp(static_cast<std::streamoff>(page));
            file.write("\x00\xFF\xFF\xFF", 4);
            ++broken;
        }
    }
    file.close();
    ASSERT_GT(broken, 0);
    Open();

    CheckSchema();
    EXPECT_EQ(Logged(L"SQLite has failed to export history items; RC 11, Info: "), 1u);
    EXPECT_TRUE(StorageExists());
    EXPECT_EQ(Query("SELECT COUNT(1) FROM Storage"), (std::vector<Row>{{"I:150"}}));
    EXPECT_EQ(m_payloads.size(), 120u);
    EXPECT_EQ(m_payloads.rbegin()->first, Id(119));
    EXPECT_EQ(Logged(L"exported"), 0u);
    EXPECT_EQ(Logged(L"compacted"), 0u);
    EXPECT_EQ(Query("SELECT COUNT(1) FROM Version WHERE TableName LIKE 'Maintenance%'"), (std::vector<Row>{{"I:0"}}));
}

}  // namespace
