/*
 * Writes a database in the version 1 layout, reopens it and checks that CheckSchema brings it to
 * the current layout with its rows kept. The fixture records the rows before the upgrade, and
 * these records, adjusted for the intended changes, are what the tests compare with afterwards.
 * The first test examines the upgraded tables, the voice payloads handed over, the version numbers
 * and the log. The second writes a new entry and opens the database once more, when the schema
 * must stay as it is.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "history/HistorySchemaText.h"
#include "history/sqlite/SQLiteStatement.h"
#include "tests/history/ExpectedSchema.h"
#include "tests/history/HistoryDatabaseFixture.h"

namespace {

using history_test::Exec;
using history_test::Row;

// A database as the version that knew no emergencies wrote it: `Entries` without `EmergencyId`, voice payloads
// in `Storage`, and neither the recents table nor the entry indices.
std::string Version1Schema() {
    using namespace history_test::expected;
    // The table texts carry no semicolons of their own, so they are joined with them here. The two
    // version rows say 1 for both tables; the upgrade log expects to find exactly that for the
    // entries.
    return Version1EntriesSql() + ";" + kVersionSql + ";" + kRecipientsSql + ";" + kAnsweredSql + ";" + kStorageSql +
           ";"
           "CREATE UNIQUE INDEX UDX_Storage_HistoryId ON Storage ( HistoryId ASC);"
           "INSERT INTO Version (GenerationId,TableName) VALUES (1,'Entries');"
           "INSERT INTO Version (GenerationId,TableName) VALUES (1,'AdditionalRecipients');";
}

// The four voice rows cover the cases of a payload: two have bytes, 'voice-lost' has a length of
// 999 but no Storage row, and 'voice-empty' has a Storage row of zero bytes. The doubled quotes
// around "there" are SQL's way of writing one quote inside a text.
const char kVersion1Rows[] =
    "INSERT INTO Entries (Type,HistoryId,Read,Timestamp,Incoming,RecentId,UniqueServerId,Channel,Contact,"
    "ContactDisplayName,ContactId,Codec,Duration,DeliveryStatus) VALUES "
    "(1,'voice-in',0,1700000000,1,'alice','srv-1',0,'alice','Alice','alice','opus',3000,16),"
    "(2,'voice-out',1,1700000100,0,'team','srv-2',1,'team','Team','team','speex',1500,8),"
    "(1,'voice-lost',0,1700000200,1,'alice','srv-3',0,'alice','Alice','alice','opus',999,16),"
    "(1,'voice-empty',1,1700000300,1,'alice','srv-4',0,'alice','Alice','alice','amr',500,48);"
    "INSERT INTO Entries (Type,HistoryId,Read,Timestamp,Incoming,RecentId,Contact,ContactId,Message,AlertLevel,"
    "SentTimestamp) VALUES (7,'text-1',1,1700000400,0,'alice','alice','alice','Hello ''there''',0,1700000399);"
    "INSERT INTO Entries (Type,HistoryId,Timestamp,Incoming,ContactId,ImageContentType,ImageReviewState,Lat,Lon,"
    "Accuracy,Period,Expire) VALUES (4,'image-1',1700000500,1,'bob','image/png',2,59.437,24.7536,12.5,30,1700003000);"
    "INSERT INTO AdditionalRecipients VALUES ('voice-out','carol','carol-id','Carol',0),"
    "('voice-out','dave','dave-id','Dave',1);"
    "INSERT INTO AnsweredTimestamps VALUES ('alice', 1700000450);"
    "INSERT INTO Storage VALUES ('voice-in', X'0102030405', 5), ('voice-out', X'FFFE', 2), ('voice-empty', X'', 0);";

// Turns the recorded rows into those expected after the upgrade. The rows come by value, so the
// fixture's record stays as it was. Cells are reached by position, 1 for the history id and 20 for
// the length, so both depend on the column order of SELECT *.
std::vector<Row> Version1EntriesAfterUpgrade(std::vector<Row> rows) {
    for (Row& row : rows) {
        if (row[1] == "T:voice-lost") {
            row[20] = "I:0";  // claimed a voice length without a stored payload
        }
        // The new column is added at the end, and rows written before it existed read NULL there.
        row.push_back("NULL");
    }
    return rows;
}

// Leaves the upgrade itself to each test, which calls CheckSchema on the reopened version 1
// database.
class SchemaUpgradeTest : public history_test::HistoryDatabaseFixture {
protected:
    SchemaUpgradeTest() {
        Exec(Handle(), Version1Schema());
        Exec(Handle(), kVersion1Rows);
        // The snapshots must be taken before CheckSchema runs, or the comparison would set the
        // upgraded rows against themselves.
        m_entries = Query("SELECT * FROM Entries ORDER BY HistoryId");
        m_recipients = Query("SELECT * FROM AdditionalRecipients ORDER BY rowid");
        m_answered = Query("SELECT * FROM AnsweredTimestamps");
        Reopen();
    }

    std::vector<Row> m_entries;
    std::vector<Row> m_recipients;
    std::vector<Row> m_answered;
};

TEST_F(SchemaUpgradeTest, AVersion1DatabaseReachesTheCurrentSchemaWithItsRowsIntact) {
    CheckSchema();

    // Four voice rows, one text and one image make 6. Without this count, a fixture that wrote
    // nothing would pass the comparisons below with empty lists.
    ASSERT_EQ(m_entries.size(), 6u);
    EXPECT_EQ(Query("SELECT * FROM Entries ORDER BY HistoryId"), Version1EntriesAfterUpgrade(m_entries));
    EXPECT_EQ(Query("SELECT * FROM AdditionalRecipients ORDER BY rowid"), m_recipients);
    EXPECT_EQ(Query("SELECT * FROM AnsweredTimestamps"), m_answered);
    // The empty payload is not handed over, although its entry keeps the length of 500: only a
    // missing Storage row sets the length to 0.
    EXPECT_EQ(m_payloads, (std::map<std::string, std::vector<std::uint8_t>>{{"voice-in", {1, 2, 3, 4, 5}},
                                                                            {"voice-out", {0xFF, 0xFE}}}));

    // Entries moves from 1 to 2 and AdditionalRecipients stays at 1, while the other three rows
    // are new. The timestamp is in whole seconds, so a clock at 1700000000123 ms would be stored
    // as 1700000000.
    EXPECT_EQ(Query("SELECT TableName, GenerationId FROM Version ORDER BY TableName"),
              (std::vector<Row>{{"T:AdditionalRecipients", "I:1"},
                                {"T:Entries", "I:2"},
                                {"T:Maintenance", "I:1002"},
                                {"T:MaintenanceTimestamp", "I:" + std::to_string(m_clock->UnixMs() / 1000)},
                                {"T:Recents", "I:1"}}));
    // Column ids count from 0, so 38 is the 39th column, the same place that parameter 39 fills in
    // the insert below.
    EXPECT_EQ(Query("SELECT name FROM pragma_table_info('Entries') WHERE cid = 38"),
              (std::vector<Row>{{"T:EmergencyId"}}));
    // SQLite adds a new column to the stored table text just before the closing parenthesis, which
    // is the last character here. The old text must otherwise be unchanged, which shows that the
    // table was altered in place.
    std::string upgradedEntries = history_test::expected::Version1EntriesSql();
    upgradedEntries.insert(upgradedEntries.size() - 1, ", EmergencyId TEXT COLLATE NOCASE");
    EXPECT_EQ(Query("SELECT sql FROM sqlite_master WHERE name = 'Entries'"),
              (std::vector<Row>{{"T:" + upgradedEntries}}));
    // The indices that SQLite makes for key and unique constraints have no SQL text, so the first
    // condition leaves them out. The old index on Storage is absent as well, since it goes with
    // its table.
    EXPECT_EQ(Query("SELECT name FROM sqlite_master WHERE sql IS NOT NULL AND type <> 'table' ORDER BY name"),
              (std::vector<Row>{{"T:IDX_Entries_ContactId"},
                                {"T:IDX_Entries_EmergencyId"},
                                {"T:IDX_Entries_Timestamp"},
                                {"T:IDX_SORT"},
                                {"T:OnNewEntry"},
                                {"T:UDX_Recents_HistoryId"}}));
    EXPECT_EQ(Query("SELECT name FROM sqlite_master WHERE name = 'Storage'"), std::vector<Row>{});
    EXPECT_EQ(Logged(L"SQLite: items table require upgrade 1 > 2"), 1u);
    EXPECT_EQ(Logged(L"SQLite: recipients table version 1 match"), 1u);
    EXPECT_EQ(Failures(), 0u);
}

TEST_F(SchemaUpgradeTest, TheUpgradedDatabaseTakesNewEntriesAndIsCurrentAtTheNextOpen) {
    CheckSchema();
    Kompex::SQLiteStatement insert(m_database.get());
    insert.Prepare(history_schema::InsertEntrySql());
    // Parameters that are not bound stay NULL, so only the values this test looks at, and those
    // the row needs, are set.
    insert.BindInteger(1, 3);
    insert.BindText(2, "alert-1");
    insert.BindInteger64(4, 1700000600);
    insert.BindText(7, "alice");
    insert.BindText(39, "emergency-7");
    insert.StepAndFinalize();
    // The capitals find the entry written in small letters because the added column compares with
    // NOCASE.
    EXPECT_EQ(Query("SELECT HistoryId FROM Entries WHERE EmergencyId = 'EMERGENCY-7'"),
              (std::vector<Row>{{"T:alert-1"}}));
    // The test ran a single insert into Entries, so the row in Recents can only come from a
    // trigger in the upgraded schema.
    EXPECT_EQ(Query("SELECT HistoryId FROM Recents WHERE RecentId = 'alice'"), (std::vector<Row>{{"T:alert-1"}}));

    Reopen();
    // The schema is read after the reopen but before the check, so the comparison below catches a
    // second check that changes a current database.
    const auto schema = Query("SELECT sql FROM sqlite_master ORDER BY name");
    CheckSchema();
    EXPECT_EQ(Logged(L"SQLite: items table version 2 match"), 1u);
    EXPECT_EQ(Logged(L"compacted"), 1u);
    EXPECT_EQ(Query("SELECT sql FROM sqlite_master ORDER BY name"), schema);
    EXPECT_EQ(Failures(), 0u);
}

}  // namespace
