/*
 * Spells out the SQL of the history tables, their index and their trigger, and derives the older
 * `Entries` text from the current one. `Entries` is the centre: recipient and storage rows go when
 * their entry is deleted, while a `Recents` row stays and loses its reference. The trigger fills
 * `Recents` on each insert, so the texts name each other's tables and columns and must change
 * together.
 */
#pragma once

#include <string>
#include <string_view>

// The schema texts of the history database, exactly as the schema table must hold them.
namespace history_test::expected {

inline constexpr char kEntriesSql[] =
    "CREATE TABLE Entries (Type INTEGER NOT NULL,HistoryId TEXT PRIMARY KEY COLLATE NOCASE,Read BOOLEAN,Timestamp "
    "DATETIME DEFAULT (CURRENT_TIMESTAMP) NOT NULL,Incoming BOOLEAN,ExternalId TEXT,RecentId TEXT,UniqueServerId "
    "TEXT,CrosslinkId TEXT COLLATE NOCASE,OriginalSender TEXT,CrosslinkLogo TEXT,CrosslinkCompanyName TEXT,Channel "
    "BOOLEAN,ContactSingle BOOLEAN,Contact TEXT COLLATE NOCASE,ContactDisplayName TEXT,ContactId TEXT COLLATE "
    "NOCASE,AuthorInChannel TEXT COLLATE NOCASE,AuthorInChannelDisplayName TEXT,Codec TEXT COLLATE NOCASE,Duration "
    "INTEGER,Message TEXT,DeliveryStatus INTEGER,AlertLevel INTEGER,SentTimestamp DATETIME,ImageSentProgress "
    "INTEGER,ImageSourceCamera BOOLEAN,ImageContentType TEXT COLLATE NOCASE,ImageReviewState INTEGER,ImageReviewer "
    "TEXT,ImageOriginalCommand TEXT COLLATE NOCASE,Lat DOUBLE,Lon DOUBLE,Accuracy DOUBLE,ManagementAction "
    "INTEGER,OnBehalf TEXT COLLATE NOCASE,Period INTEGER,Expire DATETIME,EmergencyId TEXT COLLATE NOCASE)";
inline constexpr char kVersionSql[] = "CREATE TABLE Version (GenerationId INTEGER,TableName TEXT UNIQUE NOT NULL)";
// The double spaces before COLLATE belong to the text: SQLite keeps a column list as it was
// written, so tidying them would change what is compared.
inline constexpr char kRecipientsSql[] =
    "CREATE TABLE AdditionalRecipients (HistoryId TEXT NOT NULL REFERENCES Entries (HistoryId) ON DELETE "
    "CASCADE,Contact TEXT COLLATE NOCASE,ContactId TEXT  COLLATE NOCASE,ContactDisplayName TEXT  COLLATE "
    "NOCASE,Channel BOOLEAN)";
inline constexpr char kAnsweredSql[] =
    "CREATE TABLE AnsweredTimestamps (RecentId TEXT PRIMARY KEY COLLATE NOCASE,Timestamp DATETIME NOT NULL)";
inline constexpr char kStorageSql[] =
    "CREATE TABLE Storage (HistoryId TEXT NOT NULL REFERENCES Entries (HistoryId) ON DELETE CASCADE,Content "
    "BLOB,Size INTEGER)";
inline constexpr char kRecentsSql[] =
    "CREATE TABLE Recents (RecentId TEXT PRIMARY KEY COLLATE NOCASE,Timestamp DATETIME,HistoryId TEXT REFERENCES "
    "Entries (HistoryId) ON DELETE SET NULL COLLATE NOCASE)";
inline constexpr char kSortIndexSql[] = "CREATE INDEX IDX_SORT ON Recents ( Timestamp DESC )";
// `RecentId` is the key of `Recents`, so REPLACE keeps one row for each non-null `RecentId`,
// pointing at the entry inserted last even if its `Timestamp` is older.
inline constexpr char kTriggerSql[] =
    "CREATE TRIGGER OnNewEntry AFTER INSERT ON Entries FOR EACH ROW BEGIN REPLACE INTO Recents "
    "(HistoryId,Timestamp,RecentId) VALUES (new.HistoryId,new.Timestamp,new.RecentId); END";

inline constexpr char kEmergencyIdColumn[] = ",EmergencyId TEXT COLLATE NOCASE";

// `Entries` as databases wrote it before emergencies were kept: the same without its last column.
inline std::string Version1EntriesSql() {
    std::string entries = kEntriesSql;
    // Cuts 32 characters, so the text ends in `Expire DATETIME)`. The size of a string_view leaves
    // out the terminating zero; sizeof would give 33 and take the closing parenthesis too. The
    // column text must match the one in `kEntriesSql`, as erase throws when rfind finds nothing.
    entries.erase(entries.rfind(kEmergencyIdColumn), std::string_view(kEmergencyIdColumn).size());
    return entries;
}

}  // namespace history_test::expected
