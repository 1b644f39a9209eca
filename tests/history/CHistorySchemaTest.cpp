/*
 * Pins down the history database's schema against real SQLite: the SQL of its tables, indexes and
 * trigger, the rows of Version, the shared write statements, and what creation does when a table
 * is already there. The tests call CreateSchema, in two cases after planting a table that gets in
 * its way, and read the result back with plain queries. CheckSchema is the step for a database
 * that already has its schema: it compares versions, drops the old payload table and records the
 * maintenance. Query results are tagged text, such as T:Entries, I:2 or NULL, so a comparison
 * covers a value's type too.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

#include "history/HistorySchemaText.h"
#include "history/sqlite/SQLiteStatement.h"
#include "tests/history/ExpectedSchema.h"
#include "tests/history/HistoryDatabaseFixture.h"

namespace {

using history_test::Exec;
using history_test::Row;
using namespace history_test::expected;

// Rows stand in creation order, because SchemaRows sorts by rowid and the comparison is element by
// element. Moving a statement in the schema therefore means moving its row here, even if its text
// stays the same.
const std::vector<Row> kNewSchema = {
    {"T:table", "T:Entries", "T:" + std::string(kEntriesSql)},
    {"T:table", "T:Version", "T:" + std::string(kVersionSql)},
    {"T:table", "T:AdditionalRecipients", "T:" + std::string(kRecipientsSql)},
    {"T:table", "T:AnsweredTimestamps", "T:" + std::string(kAnsweredSql)},
    {"T:table", "T:Storage", "T:" + std::string(kStorageSql)},
    {"T:table", "T:Recents", "T:" + std::string(kRecentsSql)},
    {"T:index", "T:IDX_SORT", "T:" + std::string(kSortIndexSql)},
    {"T:trigger", "T:OnNewEntry", "T:" + std::string(kTriggerSql)},
    {"T:index", "T:IDX_Entries_ContactId", "T:CREATE INDEX IDX_Entries_ContactId ON Entries ( ContactId ASC)"},
    {"T:index", "T:IDX_Entries_Timestamp", "T:CREATE INDEX IDX_Entries_Timestamp ON Entries ( Timestamp ASC)"},
    {"T:index", "T:IDX_Entries_EmergencyId", "T:CREATE INDEX IDX_Entries_EmergencyId ON Entries ( EmergencyId ASC)"},
    {"T:index", "T:UDX_Recents_HistoryId", "T:CREATE UNIQUE INDEX UDX_Recents_HistoryId ON Recents ( HistoryId ASC)"},
    {"T:index", "T:UDX_Storage_HistoryId", "T:CREATE UNIQUE INDEX UDX_Storage_HistoryId ON Storage ( HistoryId ASC)"},
};

// Also in insertion order. Storage and AnsweredTimestamps have tables but no version row.
const std::vector<Row> kNewVersions = {{"T:Entries", "I:2"}, {"T:AdditionalRecipients", "I:1"}, {"T:Recents", "I:1"}};

// The position in this list plus one is the number SQLite gives the parameter: @typ is 1, @ts is
// 4, @rid is 7, @dur is 21 and @emergid is 39. InsertEntry binds by these numbers, so a column put
// in the middle shifts every later one.
const std::vector<std::string> kEntryParameters = {
    "@typ",   "@hid",  "@rd",    "@ts",   "@inc",    "@eid",     "@rid",   "@unsid", "@csid",   "@csos",
    "@csl",   "@cscn", "@chl",   "@sinc", "@cnt",    "@cntdn",   "@cntid", "@auth",  "@authdn", "@cdc",
    "@dur",   "@msg",  "@deliv", "@alvl", "@sts",    "@senprog", "@srcam", "@ct",    "@rvw",    "@rvwr",
    "@orcmd", "@lat",  "@lon",   "@acc",  "@mn_act", "@onbe",    "@per",   "@expir", "@emergid"};

// The sql column is NULL for the indexes SQLite makes by itself for UNIQUE and PRIMARY KEY
// constraints, so the filter leaves only what the schema statements created.
std::vector<Row> SchemaRows(sqlite3* connection) {
    return history_test::Rows(connection,
                              "SELECT type,name,sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY rowid");
}

// Compaction rewrites the schema table in an order of its own.
std::vector<Row> Sorted(std::vector<Row> rows) {
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Asks SQLite itself for the names, in number order, instead of parsing the text. Every parameter
// needs a name, as SQLite returns null for a plain question mark. If the statement does not
// compile, the expectation fails but the function goes on: a null statement counts as having no
// parameters, and the result is an empty list.
std::vector<std::string> ParameterNames(sqlite3* connection, const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(connection, sql.c_str(), -1, &statement, nullptr), SQLITE_OK)
        << sqlite3_errmsg(connection);
    std::vector<std::string> names;
    // Parameter numbers start at 1, so the count itself is still a valid index.
    for (int i = 1; i <= sqlite3_bind_parameter_count(statement); ++i) {
        names.emplace_back(sqlite3_bind_parameter_name(statement, i));
    }
    sqlite3_finalize(statement);
    return names;
}

// Both helpers go through the same SQL builders that the statement test checks, and need
// CreateSchema to have run first. Parameters they do not bind stay NULL.
class SchemaTest : public history_test::HistoryDatabaseFixture {
protected:
    // Writes an entry through the shared insert statement, binding only the columns these tests look at.
    void InsertEntry(const std::string& historyId, std::int64_t timestamp, const std::string& recentId,
                     int duration = 0) {
        Kompex::SQLiteStatement insert(m_database.get());
        insert.Prepare(history_schema::InsertEntrySql());
        insert.BindInteger(1, 7);
        insert.BindText(2, historyId);
        insert.BindInteger64(4, timestamp);
        // An empty recentId is left unbound, so the column holds NULL and not an empty string.
        if (!recentId.empty()) {
            insert.BindText(7, recentId);
        }
        insert.BindInteger(21, duration);
        insert.Step();
    }

    void InsertRecipient(const std::string& historyId, const std::string& contact) {
        Kompex::SQLiteStatement insert(m_database.get());
        insert.Prepare(history_schema::InsertRecipientSql());
        insert.BindText(1, historyId);
        insert.BindText(2, contact);
        // The id and the display name are derived from the contact, giving "carol", "carol-id" and
        // "carol name", so the three text columns hold different values.
        insert.BindText(3, contact + "-id");
        insert.BindText(4, contact + " name");
        insert.BindFlag(5, false);
        insert.Step();
    }
};

TEST_F(SchemaTest, ANewDatabaseHoldsTheSchemaAsWrittenAndTheCurrentVersions) {
    m_schema.CreateSchema(*m_database);
    EXPECT_EQ(SchemaRows(Handle()), kNewSchema);
    EXPECT_EQ(Query("SELECT TableName, GenerationId FROM Version ORDER BY rowid"), kNewVersions);
    EXPECT_EQ(Failures(), 0u);
}

// Checks both the text and the numbering, since callers that bind by number depend on the order
// and not on the names. The run of tabs before @senprog means nothing to SQLite but is part of the
// compared string.
TEST_F(SchemaTest, WriteStatementsNumberTheirParametersInColumnOrder) {
    m_schema.CreateSchema(*m_database);
    EXPECT_EQ(history_schema::InsertEntrySql(),
              "INSERT OR REPLACE INTO Entries (Type,HistoryId,Read,Timestamp,Incoming,ExternalId,RecentId,"
              "UniqueServerId,CrosslinkId,OriginalSender,CrosslinkLogo,CrosslinkCompanyName,Channel,ContactSingle,"
              "Contact,ContactDisplayName,ContactId,AuthorInChannel,AuthorInChannelDisplayName,Codec,Duration,Message,"
              "DeliveryStatus,AlertLevel,SentTimestamp,ImageSentProgress,ImageSourceCamera,ImageContentType,"
              "ImageReviewState,ImageReviewer,ImageOriginalCommand,Lat,Lon,Accuracy,ManagementAction,OnBehalf,Period,"
              "Expire,EmergencyId) VALUES (@typ,@hid,@rd,@ts,@inc,@eid,@rid,@unsid,@csid,@csos,@csl,@cscn,@chl,"
              "@sinc,@cnt,@cntdn,@cntid,@auth,@authdn,@cdc,@dur,@msg,@deliv,@alvl,@sts,\t\t\t\t\t\t  @senprog,"
              "@srcam,@ct,@rvw,@rvwr,@orcmd,@lat,@lon,@acc,@mn_act,@onbe,@per,@expir,@emergid)");
    EXPECT_EQ(ParameterNames(Handle(), history_schema::InsertEntrySql()), kEntryParameters);

    const std::string update = history_schema::UpdateEntrySql();
    EXPECT_TRUE(update.starts_with("UPDATE Entries SET Type=@typ,HistoryId=@hid,Read=@rd,Timestamp=@ts,")) << update;
    EXPECT_TRUE(update.ends_with(",Expire=@expir,EmergencyId=@emergid WHERE HistoryId=@hid2")) << update;
    // SQLite gives a repeated name the number it already has, so @hid in the WHERE clause would
    // share parameter 2 with the SET list. The separate @hid2 becomes parameter 40, which lets an
    // update find a row by one id while writing another.
    std::vector<std::string> updateParameters = kEntryParameters;
    updateParameters.push_back("@hid2");
    EXPECT_EQ(ParameterNames(Handle(), update), updateParameters);

    EXPECT_EQ(history_schema::InsertRecipientSql(),
              "INSERT INTO AdditionalRecipients (HistoryId,Contact,ContactId,ContactDisplayName,Channel) VALUES "
              "(@hid,@cnt,@cntid,@cntdn,@chl)");
    EXPECT_EQ(ParameterNames(Handle(), history_schema::InsertRecipientSql()),
              (std::vector<std::string>{"@hid", "@cnt", "@cntid", "@cntdn", "@chl"}));
}

// Two entries for "alice" must leave one Recents row, now pointing at h2 with time 200, while
// "bob" gets a row of its own. The test writes only to Entries, so the Recents rows come from the
// schema's trigger.
TEST_F(SchemaTest, ANewEntryTakesOverTheRecentsRowOfItsRecentId) {
    m_schema.CreateSchema(*m_database);
    InsertEntry("h1", 100, "alice");
    InsertEntry("h2", 200, "alice");
    InsertEntry("h3", 150, "bob");
    EXPECT_EQ(Query("SELECT RecentId, Timestamp, HistoryId FROM Recents ORDER BY RecentId"),
              (std::vector<Row>{{"T:alice", "I:200", "T:h2"}, {"T:bob", "I:150", "T:h3"}}));
}

// Only the entry is deleted by hand, so the schema itself must clean up the other tables. The
// Recents row outlives its entry with a NULL HistoryId, which keeps "group" in the list of recents
// without pointing at a missing row.
TEST_F(SchemaTest, DeletingAnEntryTakesItsRecipientsAndPayloadAndClearsItsRecent) {
    m_schema.CreateSchema(*m_database);
    InsertEntry("h1", 100, "group", 1200);
    InsertRecipient("h1", "carol");
    InsertRecipient("h1", "dave");
    Exec(Handle(), "INSERT INTO Storage (HistoryId, Content, Size) VALUES ('h1', X'0102', 2);");
    Exec(Handle(), "DELETE FROM Entries WHERE HistoryId='h1';");
    EXPECT_EQ(Query("SELECT COUNT(1) FROM AdditionalRecipients"), (std::vector<Row>{{"I:0"}}));
    EXPECT_EQ(Query("SELECT COUNT(1) FROM Storage"), (std::vector<Row>{{"I:0"}}));
    EXPECT_EQ(Query("SELECT RecentId, HistoryId FROM Recents"), (std::vector<Row>{{"T:group", "NULL"}}));
}

// The insert is INSERT OR REPLACE, so the second id collides with the first and its row takes over
// completely: the stored spelling becomes "ABC-def" and the time 200. The query uses a third
// spelling to show that lookups ignore case as well.
TEST_F(SchemaTest, HistoryIdsDifferingOnlyInCaseAddressOneRow) {
    m_schema.CreateSchema(*m_database);
    InsertEntry("abc-DEF", 100, "");
    InsertEntry("ABC-def", 200, "");
    EXPECT_EQ(Query("SELECT HistoryId, Timestamp FROM Entries WHERE HistoryId='Abc-Def'"),
              (std::vector<Row>{{"T:ABC-def", "I:200"}}));
}

// The second open of a new database finds the (empty) payload table of the old format, drops it and compacts;
// the third finds nothing to do.
TEST_F(SchemaTest, CheckingANewDatabaseDropsItsEmptyStorageOnceAndRecordsTheMaintenance) {
    m_schema.CreateSchema(*m_database);
    Reopen();
    CheckSchema();
    EXPECT_TRUE(m_payloads.empty());
    // The pattern covers the table and also UDX_Storage_HistoryId, which SQLite drops together
    // with its table.
    EXPECT_EQ(Query("SELECT name FROM sqlite_master WHERE name LIKE '%Storage%'"), std::vector<Row>{});
    for (const wchar_t* line : {L"SQLite: items table version 2 match", L"SQLite: recipients table version 1 match",
                                L"SQLite: recents table version 1 match", L"SQLite storage table has been exported in ",
                                L"SQLite compacted db in "}) {
        EXPECT_EQ(Logged(line), 1u) << line;
    }
    // The three schema versions stay as they were and the two maintenance rows follow them. The
    // timestamp is in whole seconds, hence the division of the clock's milliseconds by 1000.
    const std::vector<Row> maintained = {{"T:Entries", "I:2"},
                                         {"T:AdditionalRecipients", "I:1"},
                                         {"T:Recents", "I:1"},
                                         {"T:Maintenance", "I:1002"},
                                         {"T:MaintenanceTimestamp", "I:" + std::to_string(m_clock->UnixMs() / 1000)}};
    EXPECT_EQ(Query("SELECT TableName, GenerationId FROM Version ORDER BY rowid"), maintained);

    std::vector<Row> schemaWithoutStorage = kNewSchema;
    // Column 1 is the object's name. This removes the Storage table and its unique index, leaving
    // 11 of the 13 rows.
    std::erase_if(schemaWithoutStorage, [](const Row& row) { return row[1].find("Storage") != std::string::npos; });
    EXPECT_EQ(Sorted(SchemaRows(Handle())), Sorted(schemaWithoutStorage));

    Reopen();
    // The clock moves on so that a second maintenance run would write a different timestamp and no
    // longer equal the rows captured above. The log counts must also stay at 1.
    m_clock->Advance(60000);
    CheckSchema();
    EXPECT_EQ(Logged(L"exported"), 1u);
    EXPECT_EQ(Logged(L"compacted"), 1u);
    EXPECT_EQ(Query("SELECT TableName, GenerationId FROM Version ORDER BY rowid"), maintained);
    EXPECT_EQ(Failures(), 0u);
}

TEST_F(SchemaTest, MaintenanceInfoReplacesTheOlderRecord) {
    m_schema.CreateSchema(*m_database);
    // There is no column list, so the values follow the table's own order, GenerationId before
    // TableName. Exactly two rows may match afterwards: a third would mean the new record was
    // added beside the old one.
    Exec(Handle(), "INSERT INTO Version VALUES (900, 'Maintenance'), (12345, 'MaintenanceTimestamp');");
    EXPECT_TRUE(m_schema.SaveMaintenanceInfo(*m_database));
    EXPECT_EQ(Query("SELECT GenerationId FROM Version WHERE TableName LIKE 'Maintenance%' ORDER BY TableName"),
              (std::vector<Row>{{"I:1002"}, {"I:" + std::to_string(m_clock->UnixMs() / 1000)}}));
}

// Each group of schema statements fails on its own: the tables stop at the first that exists, but the versions,
// the recents table and every index are still made.
TEST_F(SchemaTest, AFailingGroupOfSchemaStatementsIsLoggedOnceAndTheOthersStillRun) {
    // The planted table needs a HistoryId column, because UDX_Storage_HistoryId is still built on
    // it later. Storage comes last among the tables of its group, so Version already exists when
    // the group stops.
    Exec(Handle(), "CREATE TABLE Storage (HistoryId TEXT, Content BLOB, Size INTEGER);");
    m_schema.CreateSchema(*m_database);
    ASSERT_EQ(Failures(), 1u);
    // The message is matched in two pieces, before and after the line number, so that the number
    // itself is not pinned.
    EXPECT_EQ(Logged(L"(HISTORY) SQLite can't db table. RC 1, info: file: SQLiteStatement.cpp\nline number: "), 1u);
    EXPECT_EQ(Logged(L"\nerror: table Storage already exists\n"), 1u);
    EXPECT_EQ(Query("SELECT TableName, GenerationId FROM Version ORDER BY rowid"), kNewVersions);
    // Six indexes and the OnNewEntry trigger make 7.
    EXPECT_EQ(Query("SELECT COUNT(1) FROM sqlite_master WHERE type IN ('index','trigger') AND sql IS NOT NULL"),
              (std::vector<Row>{{"I:7"}}));
}

TEST_F(SchemaTest, AFailingIndexIsLoggedWithItsNameAndTheNextIsStillMade) {
    // The planted table lacks ContactId and EmergencyId, so the indexes on those columns fail
    // while the one on Timestamp succeeds. Entries is also the first table of its group, so the
    // group stops there and Storage is not made, which is why its index fails too. Recents is
    // created separately and gets its index.
    Exec(Handle(), "CREATE TABLE Entries (HistoryId TEXT, Timestamp INTEGER, RecentId TEXT);");
    m_schema.CreateSchema(*m_database);
    EXPECT_EQ(Logged(L"SQLite has failed to create index IDX_Entries_ContactId. RC 1, info: "), 1u);
    EXPECT_EQ(Logged(L"SQLite has failed to create index IDX_Entries_EmergencyId."), 1u);
    EXPECT_EQ(Logged(L"SQLite has failed to create index UDX_Storage_HistoryId."), 1u);
    // GLOB takes an underscore literally, where LIKE would let it match any character. IDX_SORT
    // fits neither pattern and is left out of the result.
    EXPECT_EQ(
        Query("SELECT name FROM sqlite_master WHERE name GLOB '?DX_Entries_*' OR name GLOB 'UDX_*' ORDER BY name"),
        (std::vector<Row>{{"T:IDX_Entries_Timestamp"}, {"T:UDX_Recents_HistoryId"}}));
}

// Entries is set to 3, above the current 2, and the other two tables to 0, below their current 1.
// The newer Entries version produces no line about the items table, the older ones are logged, and
// all three rows keep the values set here.
TEST_F(SchemaTest, VersionsOtherThanTheCurrentAreLoggedAndOnlyOlderEntriesAreUpgraded) {
    m_schema.CreateSchema(*m_database);
    Exec(Handle(),
         "UPDATE Version SET GenerationId=3 WHERE TableName='Entries';"
         "UPDATE Version SET GenerationId=0 WHERE TableName IN ('AdditionalRecipients','Recents');");
    CheckSchema();
    EXPECT_EQ(Logged(L"items table"), 0u);
    EXPECT_EQ(Logged(L"SQLite: recipients table requires upgrade 0 > 1"), 1u);
    EXPECT_EQ(Logged(L"SQLite: recents table requires upgrade 0 < 1"), 1u);
    // The same check also drops the empty Storage table and adds its maintenance rows, which the
    // filter keeps out of the comparison.
    EXPECT_EQ(Query("SELECT TableName, GenerationId FROM Version WHERE TableName NOT LIKE 'Maint%' ORDER BY rowid"),
              (std::vector<Row>{{"T:Entries", "I:3"}, {"T:AdditionalRecipients", "I:0"}, {"T:Recents", "I:0"}}));
    EXPECT_EQ(Failures(), 0u);
}

}  // namespace
