#pragma once

#include <span>
#include <string>
#include <vector>

// The persisted format of the history database: table names, versions and the text of every statement that
// creates or writes it. The texts are fixed byte for byte, since the schema table keeps them as written.
namespace history_schema {

inline constexpr char kEntries[] = "Entries";
inline constexpr char kVersion[] = "Version";
inline constexpr char kAdditionalRecipients[] = "AdditionalRecipients";
inline constexpr char kAnsweredTimestamps[] = "AnsweredTimestamps";
inline constexpr char kRecents[] = "Recents";
inline constexpr char kStorage[] = "Storage";

// Versions written into `Version` for the tables of this schema.
inline constexpr int kEntriesVersion = 2;
inline constexpr int kRecipientsVersion = 1;
inline constexpr int kRecentsVersion = 1;

struct IndexSpec {
    const char* name;
    const char* table;
    const char* column;
    bool unique;
};

inline constexpr IndexSpec kContactIdIndex{"IDX_Entries_ContactId", kEntries, "ContactId", false};
inline constexpr IndexSpec kTimestampIndex{"IDX_Entries_Timestamp", kEntries, "Timestamp", false};
inline constexpr IndexSpec kEmergencyIdIndex{"IDX_Entries_EmergencyId", kEntries, "EmergencyId", false};
inline constexpr IndexSpec kRecentsHistoryIdIndex{"UDX_Recents_HistoryId", kRecents, "HistoryId", true};
inline constexpr IndexSpec kStorageHistoryIdIndex{"UDX_Storage_HistoryId", kStorage, "HistoryId", true};
// In the order a new database creates them.
inline constexpr IndexSpec kIndices[] = {kContactIdIndex, kTimestampIndex, kEmergencyIdIndex, kRecentsHistoryIdIndex,
                                         kStorageHistoryIdIndex};

// `Entries`, `Version`, `AdditionalRecipients`, `AnsweredTimestamps` and `Storage`, in that order.
std::vector<std::string> CreateTablesSql();
// `Recents`, its sort index and the trigger that points it at every new entry, in that order.
std::vector<std::string> CreateRecentsSql();
std::string CreateIndexSql(const IndexSpec& index);

// Parameters: 1 the version, 2 the table name.
std::string InsertVersionSql();
std::string ReplaceVersionSql();
// The column a version 1 `Entries` table lacks.
std::string AddEmergencyIdColumnSql();

// Parameters 1 to 39: the columns of `Entries` in their order.
std::string InsertEntrySql();
// Parameters 1 to 39 as for the insert, 40 the `HistoryId` of the row to change.
std::string UpdateEntrySql();
// Parameters 1 to 5: `HistoryId`, `Contact`, `ContactId`, `ContactDisplayName`, `Channel`.
std::string InsertRecipientSql();

}  // namespace history_schema
