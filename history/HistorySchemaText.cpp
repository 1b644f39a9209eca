/*
 * Builds the SQL text that creates and writes the history database. The column tables for Entries
 * and AdditionalRecipients hold each column's name, declaration and parameter, and Join strings
 * one of these together, so the CREATE, INSERT and UPDATE texts agree on the columns and their
 * order. The other tables are spelled out in place. Nothing here touches a database; moving a
 * column shifts its parameter number and its row position together.
 */
#include "history/HistorySchemaText.h"

#include <functional>

namespace history_schema {

namespace {

// One column: its name, the type and constraints that follow it in CREATE TABLE, and the parameter
// that carries its value in INSERT and UPDATE.
struct ColumnSpec {
    const char* name;
    const char* declaration;
    const char* parameter;
};

// The order is part of the format: rows are read back by column position.
constexpr ColumnSpec kEntriesColumns[] = {
    {"Type", "INTEGER NOT NULL", "@typ"},
    {"HistoryId", "TEXT PRIMARY KEY COLLATE NOCASE", "@hid"},
    {"Read", "BOOLEAN", "@rd"},
    {"Timestamp", "DATETIME DEFAULT (CURRENT_TIMESTAMP) NOT NULL", "@ts"},
    {"Incoming", "BOOLEAN", "@inc"},
    {"ExternalId", "TEXT", "@eid"},
    {"RecentId", "TEXT", "@rid"},
    {"UniqueServerId", "TEXT", "@unsid"},
    {"CrosslinkId", "TEXT COLLATE NOCASE", "@csid"},
    {"OriginalSender", "TEXT", "@csos"},
    {"CrosslinkLogo", "TEXT", "@csl"},
    {"CrosslinkCompanyName", "TEXT", "@cscn"},
    {"Channel", "BOOLEAN", "@chl"},
    {"ContactSingle", "BOOLEAN", "@sinc"},
    {"Contact", "TEXT COLLATE NOCASE", "@cnt"},
    {"ContactDisplayName", "TEXT", "@cntdn"},
    {"ContactId", "TEXT COLLATE NOCASE", "@cntid"},
    {"AuthorInChannel", "TEXT COLLATE NOCASE", "@auth"},
    {"AuthorInChannelDisplayName", "TEXT", "@authdn"},
    {"Codec", "TEXT COLLATE NOCASE", "@cdc"},
    {"Duration", "INTEGER", "@dur"},
    {"Message", "TEXT", "@msg"},
    {"DeliveryStatus", "INTEGER", "@deliv"},
    {"AlertLevel", "INTEGER", "@alvl"},
    {"SentTimestamp", "DATETIME", "@sts"},
    {"ImageSentProgress", "INTEGER", "@senprog"},
    {"ImageSourceCamera", "BOOLEAN", "@srcam"},
    {"ImageContentType", "TEXT COLLATE NOCASE", "@ct"},
    {"ImageReviewState", "INTEGER", "@rvw"},
    {"ImageReviewer", "TEXT", "@rvwr"},
    {"ImageOriginalCommand", "TEXT COLLATE NOCASE", "@orcmd"},
    {"Lat", "DOUBLE", "@lat"},
    {"Lon", "DOUBLE", "@lon"},
    {"Accuracy", "DOUBLE", "@acc"},
    {"ManagementAction", "INTEGER", "@mn_act"},
    {"OnBehalf", "TEXT COLLATE NOCASE", "@onbe"},
    {"Period", "INTEGER", "@per"},
    {"Expire", "DATETIME", "@expir"},
    {"EmergencyId", "TEXT COLLATE NOCASE", "@emergid"},
};

// The two blanks before COLLATE are in the text older databases hold; kept so that every database has one text.
constexpr ColumnSpec kRecipientsColumns[] = {
    {"HistoryId", "TEXT NOT NULL REFERENCES Entries (HistoryId) ON DELETE CASCADE", "@hid"},
    {"Contact", "TEXT COLLATE NOCASE", "@cnt"},
    {"ContactId", "TEXT  COLLATE NOCASE", "@cntid"},
    {"ContactDisplayName", "TEXT  COLLATE NOCASE", "@cntdn"},
    {"Channel", "BOOLEAN", "@chl"},
};

// The values of the entry insert break after the 25th parameter with six tabs and two blanks, as the statement
// has always been written.
constexpr std::size_t kInsertValuesBreak = 25;
constexpr char kInsertValuesBreakText[] = "\t\t\t\t\t\t  ";

// Puts a comma between pieces and none at either end; no columns give an empty text.
std::string Join(std::span<const ColumnSpec> columns, const std::function<std::string(const ColumnSpec&)>& piece) {
    std::string text;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) {
            text += ',';
        }
        text += piece(columns[i]);
    }
    return text;
}

std::string Declarations(std::span<const ColumnSpec> columns) {
    return Join(columns, [](const ColumnSpec& c) { return std::string(c.name) + " " + c.declaration; });
}

std::string Names(std::span<const ColumnSpec> columns) {
    return Join(columns, [](const ColumnSpec& c) { return std::string(c.name); });
}

// Walks the columns in the same order as Names, so that value n lands in column n.
std::string Parameters(std::span<const ColumnSpec> columns) {
    return Join(columns, [](const ColumnSpec& c) { return std::string(c.parameter); });
}

std::string CreateTableSql(const char* table, const std::string& body) {
    return std::string("CREATE TABLE ") + table + " (" + body + ")";
}

}  // namespace

std::vector<std::string> CreateTablesSql() {
    return {
        CreateTableSql(kEntries, Declarations(kEntriesColumns)),
        CreateTableSql(kVersion, "GenerationId INTEGER,TableName TEXT UNIQUE NOT NULL"),
        CreateTableSql(kAdditionalRecipients, Declarations(kRecipientsColumns)),
        CreateTableSql(kAnsweredTimestamps, "RecentId TEXT PRIMARY KEY COLLATE NOCASE,Timestamp DATETIME NOT NULL"),
        CreateTableSql(kStorage,
                       "HistoryId TEXT NOT NULL REFERENCES Entries (HistoryId) ON DELETE CASCADE,Content BLOB,"
                       "Size INTEGER"),
    };
}

// The trigger is on Entries, so that table has to exist first. It fires on inserts only: a change
// through UpdateEntrySql leaves Recents alone, while a new entry with a known RecentId replaces
// that row, RecentId being the primary key.
std::vector<std::string> CreateRecentsSql() {
    return {
        CreateTableSql(kRecents,
                       "RecentId TEXT PRIMARY KEY COLLATE NOCASE,Timestamp DATETIME,HistoryId TEXT REFERENCES "
                       "Entries (HistoryId) ON DELETE SET NULL COLLATE NOCASE") +
            ";",
        "CREATE INDEX IDX_SORT ON Recents ( Timestamp DESC );",
        "CREATE TRIGGER OnNewEntry AFTER INSERT ON Entries FOR EACH ROW BEGIN REPLACE INTO Recents "
        "(HistoryId,Timestamp,RecentId) VALUES (new.HistoryId,new.Timestamp,new.RecentId); END; ",
    };
}

// For kStorageHistoryIdIndex this gives CREATE UNIQUE INDEX UDX_Storage_HistoryId ON Storage (
// HistoryId ASC).
std::string CreateIndexSql(const IndexSpec& index) {
    return std::string(index.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + index.name + " ON " + index.table +
           " ( " + index.column + " ASC)";
}

std::string InsertVersionSql() {
    return "INSERT INTO Version (GenerationId,TableName) VALUES (@GenId,@tbname)";
}

// TableName is unique, so REPLACE overwrites a table's recorded version where the plain insert
// would fail.
std::string ReplaceVersionSql() {
    return "REPLACE INTO Version (GenerationId,TableName) VALUES (@GenId,@tbname)";
}

// SQLite adds the column at the end, where kEntriesColumns also has it, so an upgraded table keeps
// the column positions of a new one.
std::string AddEmergencyIdColumnSql() {
    return "ALTER TABLE Entries ADD COLUMN EmergencyId TEXT COLLATE NOCASE";
}

// A row with the same HistoryId, compared without regard to case, is deleted and written anew;
// where foreign keys are enforced, its recipients and stored content go with it. The first 25
// parameters end with @sts; after the comma and the blank text come the other 14, @senprog to
// @emergid.
std::string InsertEntrySql() {
    const std::span<const ColumnSpec> columns(kEntriesColumns);
    return std::string("INSERT OR REPLACE INTO ") + kEntries + " (" + Names(columns) + ") VALUES (" +
           Parameters(columns.first(kInsertValuesBreak)) + "," + kInsertValuesBreakText +
           Parameters(columns.subspan(kInsertValuesBreak)) + ")";
}

// Changes the row in place and, unlike the replacing insert, deletes nothing. The WHERE parameter
// needs its own name: SQLite gives a repeated name one number, so a second @hid would share number
// 2 and there would be no number 40.
std::string UpdateEntrySql() {
    return std::string("UPDATE ") + kEntries + " SET " +
           Join(kEntriesColumns, [](const ColumnSpec& c) { return std::string(c.name) + "=" + c.parameter; }) +
           " WHERE HistoryId=@hid2";
}

// A plain insert: the same recipient given twice makes two rows, and with foreign keys enforced
// the entry has to be stored first.
std::string InsertRecipientSql() {
    return std::string("INSERT INTO ") + kAdditionalRecipients + " (" + Names(kRecipientsColumns) + ") VALUES (" +
           Parameters(kRecipientsColumns) + ")";
}

}  // namespace history_schema
