/*
 * Checks the whole import of a user's legacy files, as it happens when a store is opened on a new
 * database. Each test writes item, payload and answered files into the history folder, opens the
 * store once and lets it go, then looks at the result from outside: through a separate read-only
 * connection and as files in the payload folder. The legacy files must be there before the store
 * is opened, because a database that already exists keeps the import from running.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "history/HistoryTime.h"
#include "tests/history/LegacyFiles.h"
#include "tests/history/StoreFixture.h"
#include "tests/support/FileBytes.h"

namespace {

using history_test::kStoreStart;
using history_test::Row;

// A user name with a blank and an apostrophe: the database, its payload folder and the answered file leave both
// out, the item and payload files keep them.
constexpr wchar_t kUser[] = L"Jo O'Neil";
// The item and payload files carry the name as the user wrote it; the three names after them have
// it without the blank and the apostrophe. The import must use the right form for each file.
constexpr char kItemFile[] = "Jo O'Neil's HistoryItems";
constexpr char kPayloadFile[] = "Jo O'Neil's HistoryData";
constexpr char kAnsweredFile[] = "JoONeil's AnsweredItems";
constexpr char kDatabase[] = "JoONeil_db";
constexpr char kPayloadFolder[] = "JoONeil_adata";
// The payload ring of the default history size.
constexpr std::uint32_t kLegacyImportLimit = 67108864;

constexpr char kLegacyImportIdA[] = "0123456789abcdef0123456789abcdea";
constexpr char kLegacyImportIdB[] = "0123456789abcdef0123456789abcdeb";
constexpr char kLegacyImportIdC[] = "0123456789abcdef0123456789abcdec";
constexpr char kLegacyImportIdD[] = "0123456789abcdef0123456789abcded";

// Takes seconds since 1970, the unit in which the database keeps its times, so that a test can
// compare both sides without converting.
std::string Time(std::int64_t seconds) {
    return history::FileTimeToHexText(history::StoredSecondsToFileTime(seconds));
}

// Leaves the object open: the caller adds its members, each after a comma, and the closing brace.
std::string Head(const char* id, std::int64_t seconds) {
    return R"({"in":1,"time":")" + Time(seconds) + R"(","id":")" + id + "\"";
}

// `offset` and `size` name the range of the payload ring that holds the voice data. An offset near
// the limit with a size reaching beyond it describes a range that wraps.
std::string ReceivedVoiceJson(const char* id, std::int64_t seconds, std::uint32_t offset, std::uint32_t size) {
    return Head(id, seconds) + R"(,"from":"bob","codec":"opus","dur":1500,"data":)" + std::to_string(offset) +
           R"(,"size":)" + std::to_string(size) + R"(,"type":"ai"})";
}

std::string ItemFile(const std::vector<std::string>& objects) {
    std::string text = "[\n";
    for (const std::string& object : objects) {
        // The text starts as "[\n", two characters, so a longer text means that an object is
        // already there and a comma is due.
        text.append(text.size() > 2 ? ",\n" : "").append(object);
    }
    return text + "\n]\n";
}

class LegacyImportTest : public history_test::StoreFixture {
protected:
    // Callers that ignore the result destroy the store in the same statement, before the files and
    // the database are examined.
    std::unique_ptr<CHistoryItemsStorgeSqlite> OpenUsersStore() {
        auto store = std::make_unique<CHistoryItemsStorgeSqlite>(&m_client, kUser, HistoryFolder(), [] {});
        store->Load(0);
        return store;
    }

    void WriteFile(const std::string& name, const std::string& bytes) {
        history_test::WriteLegacyFile(HistoryFolder(), name, bytes);
    }

    std::vector<Row> DatabaseRows(const std::string& sql) const {
        sqlite3* connection = nullptr;
        // Opened for reading only, so a missing database is reported as an error and not created
        // by the check itself.
        EXPECT_EQ(sqlite3_open_v2((HistoryFolder() / kDatabase).c_str(), &connection, SQLITE_OPEN_READONLY, nullptr),
                  SQLITE_OK);
        std::vector<Row> rows = history_test::Rows(connection, sql);
        sqlite3_close(connection);
        return rows;
    }

    // In the order of time, so the expected lists follow the times given to the items and not
    // their places in the file.
    std::vector<Row> ImportedIds() const { return DatabaseRows("SELECT HistoryId FROM Entries ORDER BY Timestamp"); }

    std::filesystem::path PayloadOf(const std::string& historyId) const {
        return HistoryFolder() / kPayloadFolder / (historyId + ".aud");
    }
};

TEST_F(LegacyImportTest, ANewDatabaseTakesInTheItemsTheAnsweredTimesAndEveryVoicePayload) {
    const std::filesystem::path payloadPath = HistoryFolder() / kPayloadFile;
    // The header is 5000, away from the ranges used below, so it can be recognised afterwards as
    // unchanged.
    history_test::WritePayloadFile(payloadPath, 5000, kLegacyImportLimit);
    // The first voice payload wraps: 40 bytes before the limit, 60 from the ring's start.
    history_test::PutBytes(payloadPath, 4, std::string(60, 'b'));
    // The first item starts here, at 67108824. Of its 100 bytes, 40 fit before the limit and 60
    // follow from offset 4.
    history_test::PutBytes(payloadPath, kLegacyImportLimit - 40, std::string(40, 'a'));
    history_test::PutBytes(payloadPath, 1000, std::string(30, 'c'));
    // A wrapped received voice item, a received text, an item of an unknown type and a sent voice
    // item with two recipients, each later than the one before.
    WriteFile(
        kItemFile,
        ItemFile(
            {ReceivedVoiceJson(kLegacyImportIdA, kStoreStart - 400, kLegacyImportLimit - 40, 100),
             Head(kLegacyImportIdB, kStoreStart - 300) + R"(,"from":"carol","txt":"hello","type":"tm"})",
             Head(kLegacyImportIdC, kStoreStart - 250) + R"(,"from":"carol","txt":"from the future","type":"zz"})",
             std::string(R"({"in":0,"time":")") + Time(kStoreStart - 200) + R"(","id":")" + kLegacyImportIdD +
                 R"(","to":[{"name":"bob","id":"b:bob"},{"name":"carol","id":"b:carol"}],"codec":"opus","dur":700,"data":1000,"size":30,"type":"ao"})"}));
    // Begins with a byte order mark, which the import has to step over.
    const std::string answered = "\xEF\xBB\xBF[{\"id\":\"b:bob\",\"ts\":\"" + Time(kStoreStart - 100) + "\"}]";
    WriteFile(kAnsweredFile, answered);
    const std::string itemsBefore = test::ReadFileBytes(HistoryFolder() / kItemFile);
    // Taken after the last PutBytes, so only a write by the import can change it.
    const auto payloadWritten = std::filesystem::last_write_time(payloadPath);

    OpenUsersStore();

    // C is missing because of its unknown type; the items around it are kept.
    EXPECT_EQ(ImportedIds(), (std::vector<Row>{{std::string("T:") + kLegacyImportIdA},
                                               {std::string("T:") + kLegacyImportIdB},
                                               {std::string("T:") + kLegacyImportIdD}}));
    EXPECT_EQ(DatabaseRows("SELECT RecentId,Timestamp FROM AnsweredTimestamps"),
              (std::vector<Row>{{"T:b:bob", "I:" + std::to_string(kStoreStart - 100)}}));
    // Bob, the first recipient, belongs to the entry itself; only those after him get a row here.
    EXPECT_EQ(DatabaseRows("SELECT Contact FROM AdditionalRecipients"), (std::vector<Row>{{"T:carol"}}));
    EXPECT_EQ(test::ReadFileBytes(PayloadOf(kLegacyImportIdA)), std::string(40, 'a') + std::string(60, 'b'));
    EXPECT_EQ(test::ReadFileBytes(PayloadOf(kLegacyImportIdD)), std::string(30, 'c'));
    // The legacy files stay as they were.
    EXPECT_EQ(test::ReadFileBytes(HistoryFolder() / kItemFile), itemsBefore);
    // The payload file keeps its size and its header: it is neither cut nor written.
    EXPECT_EQ(std::filesystem::file_size(payloadPath), kLegacyImportLimit);
    std::ifstream payloadFile(payloadPath, std::ios::binary);
    std::string header(4, '\0');
    payloadFile.read(header.data(), 4);
    // 5000 is 0x1388, lowest byte first. The length is passed because the string would otherwise
    // end at the first zero byte.
    EXPECT_EQ(header, std::string("\x88\x13\0\0", 4));
    EXPECT_EQ(std::filesystem::last_write_time(payloadPath), payloadWritten);
    EXPECT_EQ(test::ReadFileBytes(HistoryFolder() / kAnsweredFile).size(), answered.size());
}

// A voice item whose range lies beyond a payload file that ends early keeps its row without a payload.
TEST_F(LegacyImportTest, APayloadBeyondAShortenedFileIsLeftOutWithALogLine) {
    const std::filesystem::path payloadPath = HistoryFolder() / kPayloadFile;
    history_test::WritePayloadFile(payloadPath, 500, 500);
    history_test::PutBytes(payloadPath, 100, std::string(50, 'p'));
    // With a file of 500 bytes, the first range ends at 550 and cannot be read; the second ends at
    // 150 and can. The unreadable one comes first, to show that the import goes on after it.
    WriteFile(kItemFile, ItemFile({ReceivedVoiceJson(kLegacyImportIdA, kStoreStart - 400, 450, 100),
                                   ReceivedVoiceJson(kLegacyImportIdB, kStoreStart - 300, 100, 50)}));

    OpenUsersStore();

    EXPECT_EQ(ImportedIds(),
              (std::vector<Row>{{std::string("T:") + kLegacyImportIdA}, {std::string("T:") + kLegacyImportIdB}}));
    EXPECT_FALSE(std::filesystem::exists(PayloadOf(kLegacyImportIdA)));
    EXPECT_EQ(test::ReadFileBytes(PayloadOf(kLegacyImportIdB)), std::string(50, 'p'));
    // One line for the one item that lost its payload, none for the other.
    EXPECT_EQ(m_client.Log().Count(L"lies beyond the legacy payload file"), 1u);
}

// The payload file under the data form of the name is what starts the import, and only for a new database; files
// under the other form of the name are not this user's legacy files.
TEST_F(LegacyImportTest, OnlyANewDatabaseBesideThePayloadFileImports) {
    const std::string items = ItemFile({ReceivedVoiceJson(kLegacyImportIdA, kStoreStart - 400, 4, 10)});
    const std::string answered = "[{\"id\":\"b:bob\",\"ts\":\"" + Time(kStoreStart - 100) + "\"}]";
    struct Case {
        const char* what;
        bool databaseFirst;
        const char* payloadFile;
        const char* answeredFile;
    };
    const Case cases[] = {
        {"a database made before", true, kPayloadFile, kAnsweredFile},
        {"no payload file", false, nullptr, kAnsweredFile},
        {"the payload file under the file form", false, "JoONeil's HistoryData", kAnsweredFile},
        {"the answered file under the data form", false, kPayloadFile, "Jo O'Neil's AnsweredItems"},
    };
    for (const Case& test : cases) {
        // Each case needs a folder without a database, and the case before has left one.
        std::filesystem::remove_all(HistoryFolder());
        if (test.databaseFirst) {
            // Creates the database while there are no legacy files yet, so the second opening
            // below finds it already made.
            OpenUsersStore();
        }
        WriteFile(kItemFile, items);
        WriteFile(test.answeredFile, answered);
        if (test.payloadFile) {
            // The item's range, ten bytes from offset 4, lies within these 100 bytes, so only the
            // file's name and the database decide the outcome.
            history_test::WritePayloadFile(HistoryFolder() / test.payloadFile, 4, 100);
        }
        OpenUsersStore();
        // Compares pointers, not text. It works because the table uses the constant itself for the
        // right name; a literal with the same spelling would not be certain to compare equal.
        const bool imported = test.payloadFile == kPayloadFile && !test.databaseFirst;
        EXPECT_EQ(ImportedIds().size(), imported ? 1u : 0u) << test.what;
        // Empty in each case, for two reasons: the first three import nothing, and the last
        // imports its item but has the answered file under the wrong form of the name.
        EXPECT_TRUE(DatabaseRows("SELECT RecentId FROM AnsweredTimestamps").empty()) << test.what;
    }
}

}  // namespace
