/*
 * Checks that crosslink details bound into an insert come back unchanged from the stored row. Each
 * round trip goes through a real SQLite file: the details are bound to an insert of twelve
 * parameters, the row is fetched and turned back into details, and the table is emptied for the
 * next trip. A row whose link id is empty or NULL gives no details at all.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>

#include "contacts/CCrosslinkMsgDetails.h"
#include "history/CrosslinkMsgDetailsRow.h"
#include "history/sqlite/SQLiteDatabase.h"
#include "history/sqlite/SQLiteStatement.h"
#include "tests/history/SqliteRows.h"
#include "tests/support/TempFolder.h"

namespace {

using Kompex::SQLiteDatabase;
using Kompex::SQLiteStatement;

// A table of twelve text columns, the details in the last four, as the message table keeps them.
class CrosslinkMsgDetailsRowTest : public ::testing::Test {
protected:
    CrosslinkMsgDetailsRowTest()
        : m_database((m_folder / "history_db").string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) {
        history_test::Exec(m_database.GetHandle(),
                           "CREATE TABLE M (c1, c2, c3, c4, c5, c6, c7, c8, csid, csos, cscl, cscn);");
    }

    // Stores the details (or NULLs) bound as the message writer binds them, and reads the row back.
    std::shared_ptr<CCrosslinkMsgDetails> RoundTrip(const CCrosslinkMsgDetails* details) {
        SQLiteStatement insert(&m_database);
        insert.Prepare(std::string("INSERT INTO M VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12);"));
        // With no details nothing is bound, and SQLite takes an unbound parameter as NULL, so the
        // row holds twelve NULLs.
        if (details) {
            history::BindToStatement(*details, insert);
        }
        insert.StepAndFinalize();
        SQLiteStatement select(&m_database);
        select.Prepare(std::string("SELECT * FROM M;"));
        EXPECT_TRUE(select.FetchRow());
        auto read = history::CrosslinkMsgDetailsFromRow(select);
        // Without this the next trip's SELECT could fetch this row instead of its own.
        history_test::Exec(m_database.GetHandle(), "DELETE FROM M;");
        return read;
    }

    // Declared before the database, whose file lies in it, so that the database is closed before
    // the folder goes.
    test::TempFolder m_folder;
    SQLiteDatabase m_database;
};

TEST_F(CrosslinkMsgDetailsRowTest, DetailsBoundIntoARowReadBackTheSameAndAnEmptyLinkIdIsNone) {
    // The quote, the accented letter and the character beyond 16 bits must all survive the trip.
    const CCrosslinkMsgDetails details(L"o'neil \u00e9\U0001F600", "L1", L"Acme \u00c9tude", "https://x/a.png");
    const auto read = RoundTrip(&details);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetLinkId(), "L1");
    EXPECT_EQ(read->GetOriginalSender(), details.GetOriginalSender());
    EXPECT_EQ(read->GetCompanyLogo(), "https://x/a.png");
    EXPECT_EQ(read->GetCompanyName(), details.GetCompanyName());

    const CCrosslinkMsgDetails withoutLink(L"ann", "", L"Acme", "https://x/a.png");
    EXPECT_EQ(RoundTrip(&withoutLink), nullptr);
    EXPECT_EQ(RoundTrip(nullptr), nullptr);
}

}  // namespace
