/*
 * Checks the SQLite statement wrapper against a real database file: preparing, binding, stepping,
 * reading columns, transactions and the exceptions that failures raise. Every test starts from the
 * same three rows in table T, written through the raw handle and not through the class under test.
 * Thrown turns an exception into a value, so that a test can compare its code and message. The
 * expectations tell two sources of failure apart: code -1 for what the wrapper itself refuses, and
 * SQLite's result codes for what the library reports. Tests that need a second view of the data
 * open another connection on the same file.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <memory>
#include <string>

#include "history/sqlite/SQLiteDatabase.h"
#include "history/sqlite/SQLiteException.h"
#include "history/sqlite/SQLiteStatement.h"
#include "tests/history/SqliteRows.h"
#include "tests/support/TempFolder.h"

namespace {

using Kompex::SQLiteDatabase;
using Kompex::SQLiteException;
using Kompex::SQLiteStatement;

// The create flag is needed because the fixture names a file that does not exist yet; later
// connections to the same file open with read and write alone.
constexpr int kSQLiteStatementReadWriteCreate = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;

// Runs `call` and gives the exception it throws; fails the test when it throws none.
SQLiteException Thrown(const std::function<void()>& call) {
    // Only SQLiteException is caught; another type passes through to GoogleTest, which reports it
    // as a failure of the test. The exception is returned by value, as the caught object ends with
    // its handler.
    try {
        call();
    } catch (const SQLiteException& error) {
        return error;
    }
    // GoogleTest's fatal assertions need a void function, so the failure is recorded without
    // leaving. The caller then goes on with an empty exception of code 0.
    ADD_FAILURE() << "no exception";
    return SQLiteException("", 0, "", 0);
}

// GoogleTest builds a new fixture object for each test, so a test may close the connection or
// leave a statement half read without disturbing the next.
class StatementTest : public ::testing::Test {
protected:
    StatementTest() : m_database((m_folder / "test_db").string(), kSQLiteStatementReadWriteCreate) {
        // Row 3 has a NULL text, and r and b are NULL in all three rows, so a test that needs a
        // real or a blob writes it first.
        history_test::Exec(m_database.GetHandle(),
                           "CREATE TABLE T (id INTEGER PRIMARY KEY, n INTEGER, t TEXT, r REAL, b BLOB);"
                           "INSERT INTO T (id, n, t) VALUES (1, 10, 'one'), (2, 20, 'two'), (3, 30, NULL);");
    }

    // The order of these members matters: the connection's path comes from the folder and the
    // statement takes the connection's address. Destruction runs the other way, so the statement
    // goes before its connection, and the connection before the folder.
    test::TempFolder m_folder;
    SQLiteDatabase m_database;
    SQLiteStatement m_statement{&m_database};
};

TEST_F(StatementTest, TextWithoutAStatementThrowsTheWrappersOwnFailure) {
    // SQLite reports success but gives no statement for text that holds only blanks or comments,
    // so the wrapper has to notice the null statement itself.
    for (const char* sql : {"", "   ", "-- only a comment", "/* only a comment */"}) {
        const SQLiteException error = Thrown([&] { m_statement.Prepare(std::string(sql)); });
        EXPECT_EQ(error.GetMessage(), "Prepare() SQL statement failed") << sql;
        EXPECT_EQ(error.GetCode(), -1) << sql;
    }
}

TEST_F(StatementTest, EveryFailureCarriesFileLineAndMessageInItsTextForm) {
    const SQLiteException wrapper = Thrown([&] { m_statement.Prepare(std::string()); });
    // The misspelt keyword is refused by SQLite's parser during Prepare, which gives a library
    // failure to set beside the wrapper's own.
    const SQLiteException sqlite = Thrown([&] { m_statement.Prepare(std::string("SELEC 1")); });
    for (const SQLiteException& error : {wrapper, sqlite}) {
        EXPECT_EQ(error.GetFile(), "SQLiteStatement.cpp");
        EXPECT_GT(error.GetLine(), 0);
        // The expected text is put together from the exception's own getters, so the test survives
        // a change of the line number while still fixing the layout.
        EXPECT_EQ(error.GetString(), "file: SQLiteStatement.cpp\nline number: " + std::to_string(error.GetLine()) +
                                         "\nerror: " + error.GetMessage() + "\n");
    }
    EXPECT_EQ(sqlite.GetCode(), SQLITE_ERROR);
    EXPECT_EQ(sqlite.GetMessage(), "near \"SELEC\": syntax error");
}

TEST_F(StatementTest, StepFailuresCarryTheExtendedCodeAndTheStatementStaysHeld) {
    m_statement.Prepare(std::string("INSERT INTO T (id) VALUES (1)"));
    const SQLiteException error = Thrown([&] { m_statement.Step(); });
    // The extended code keeps the cause in its upper bits: 19 for a constraint plus 6 * 256 for
    // the primary key is 1555, where the plain code would be just 19.
    EXPECT_EQ(error.GetCode(), SQLITE_CONSTRAINT_PRIMARYKEY);
    EXPECT_EQ(error.GetMessage(), "UNIQUE constraint failed: T.id");
    // sqlite3_reset returns the error of the last step again, so the reset throws too. The code
    // also shows that the statement is still there, since without one the wrapper would give -1.
    EXPECT_EQ(Thrown([&] { m_statement.ResetStatement(); }).GetCode(), SQLITE_CONSTRAINT_PRIMARYKEY);
    EXPECT_NO_THROW(m_statement.ClearBoundValues());
}

TEST_F(StatementTest, ColumnNumbersOutsideTheResultThrowTheOperationsName) {
    // Each reader is paired with the name its message must begin with; the lambdas drop the value
    // read, as only the range check matters.
    const std::pair<const char*, std::function<void(int)>> readers[] = {
        {"GetColumnString()", [&](int n) { m_statement.GetColumnString(n); }},
        {"GetColumnInt()", [&](int n) { m_statement.GetColumnInt(n); }},
        {"GetColumnBool()", [&](int n) { m_statement.GetColumnBool(n); }},
        {"GetColumnInt64()", [&](int n) { m_statement.GetColumnInt64(n); }},
        {"GetColumnDouble()", [&](int n) { m_statement.GetColumnDouble(n); }},
        {"GetColumnBlob()", [&](int n) { m_statement.GetColumnBlob(n); }},
        {"GetColumnBytes()", [&](int n) { m_statement.GetColumnBytes(n); }},
    };
    m_statement.Prepare(std::string("SELECT id, n, t, r, b FROM T"));
    ASSERT_TRUE(m_statement.FetchRow());
    for (const auto& reader : readers) {
        const char* name = reader.first;
        const std::function<void(int)>& read = reader.second;
        // The query has five columns, so 4 is the last valid number, 5 the first beyond the end
        // and -1 the first below. Column 4 is a NULL blob, which every reader must accept without
        // throwing.
        EXPECT_NO_THROW(read(4)) << name;
        for (int column : {5, -1}) {
            const SQLiteException error = Thrown([&] { read(column); });
            EXPECT_EQ(error.GetMessage(), std::string(name) + " column number does not exists") << column;
            EXPECT_EQ(error.GetCode(), -1);
        }
    }
}

TEST_F(StatementTest, CallsThatNeedAStatementOrADatabaseSayWhatIsMissing) {
    for (const auto& call : std::initializer_list<std::function<void()>>{
             [&] { m_statement.GetColumnInt(0); },
             [&] { m_statement.ResetStatement(); },
             [&] { m_statement.ClearBoundValues(); },
         }) {
        const SQLiteException error = Thrown(call);
        EXPECT_EQ(error.GetMessage(), "empty statement pointer");
        EXPECT_EQ(error.GetCode(), -1);
    }
    // The constructor accepts a null database; the failure comes only when Prepare needs the
    // connection.
    SQLiteStatement withoutDatabase(nullptr);
    EXPECT_EQ(Thrown([&] { withoutDatabase.Prepare(std::string("SELECT 1")); }).GetMessage(),
              "database pointer invalid");
    // The statement was made while the connection was open, so Prepare must look at the database's
    // present state and not at what held at construction.
    m_database.CloseConnection();
    EXPECT_EQ(Thrown([&] { m_statement.Prepare(std::string("SELECT 1")); }).GetMessage(), "database pointer invalid");
}

TEST_F(StatementTest, BoundValuesReadBackWithTheirTypes) {
    m_statement.Prepare(std::string("INSERT INTO T (id, n, t, r) VALUES (@id, @n, @t, @r)"));
    // This is 2^47 - 1, too large for 32 bits, so a value cut to int on its way in or out would
    // show. Parameters count from 1, while the columns read below count from 0.
    m_statement.BindInteger64(1, 0x7FFFFFFFFFFFLL);
    m_statement.BindFlag(2, true);
    {
        // The text has 11 bytes: 2 for "Gr", 2 each for the two accented letters, 1 zero byte and
        // 4 for "tail". The zero is added as a counted string because a literal would end there.
        std::string text = "Gr\xC3\xBC\xC3\x9F" + std::string(1, '\0') + "tail";
        m_statement.BindText(3, text);
        text.assign(text.size(), 'x');  // the bound copy must not change
    }
    m_statement.BindReal(4, 2.5);
    m_statement.StepAndFinalize();

    // The cast makes length count bytes, since for text it stops at the first zero byte. Comparing
    // r with 2.5 is exact because 2.5 has an exact binary form, and the NULLs in the older rows
    // match nothing.
    m_statement.Prepare(std::string("SELECT id, n, t, r, length(CAST(t AS BLOB)), t IS NULL FROM T WHERE r = 2.5"));
    ASSERT_TRUE(m_statement.FetchRow());
    EXPECT_EQ(m_statement.GetColumnInt64(0), 0x7FFFFFFFFFFFLL);
    EXPECT_EQ(m_statement.GetColumnInt(1), 1);
    EXPECT_TRUE(m_statement.GetColumnBool(1));
    EXPECT_EQ(m_statement.GetColumnString(2), "Gr\xC3\xBC\xC3\x9F");  // text stops at its zero byte
    EXPECT_EQ(m_statement.GetColumnInt(4), 11);                       // while all of it was stored
    EXPECT_DOUBLE_EQ(m_statement.GetColumnDouble(3), 2.5);
    EXPECT_FALSE(m_statement.GetColumnBool(5));
    EXPECT_FALSE(m_statement.FetchRow());
}

TEST_F(StatementTest, NullTextReadsEmptyAndBlobsReadWithTheirSize) {
    history_test::Exec(m_database.GetHandle(), "UPDATE T SET b = X'00FF10' WHERE id = 3");
    m_statement.Prepare(std::string("SELECT t, b FROM T WHERE id = 3"));
    ASSERT_TRUE(m_statement.FetchRow());
    // A NULL text and an empty one look alike through this getter; a caller that must tell them
    // apart has to ask in the SQL, as with "t IS NULL" above.
    EXPECT_EQ(m_statement.GetColumnString(0), "");
    const auto* blob = static_cast<const unsigned char*>(m_statement.GetColumnBlob(1));
    ASSERT_EQ(m_statement.GetColumnBytes(1), 3);
    // The length 3 is given because the first byte is zero; without it the expected string would
    // be empty.
    EXPECT_EQ(std::string(blob, blob + 3), std::string("\x00\xFF\x10", 3));
}

TEST_F(StatementTest, ColumnsByNameTakeTheLaterOfTwoAndFollowEachPrepare) {
    // Columns 0 and 2 are both called a; the name leads to 2, so reading by name gives 3 and not
    // 1.
    m_statement.Prepare(std::string("SELECT 1 AS a, 'b' AS b, 3 AS a"));
    ASSERT_TRUE(m_statement.FetchRow());
    EXPECT_EQ(m_statement.GetAssignedColumnNumber("a"), 2);
    EXPECT_EQ(m_statement.GetColumnInt("a"), 3);
    EXPECT_EQ(m_statement.GetColumnString("b"), "b");
    EXPECT_TRUE(m_statement.GetColumnBool("a"));
    const SQLiteException missing = Thrown([&] { m_statement.GetColumnInt("zz"); });
    EXPECT_EQ(missing.GetMessage(), "GetAssignedColumnNumber() column name 'zz' does not exists");
    EXPECT_EQ(missing.GetCode(), -1);

    // The names must be gathered afresh for each statement: had the old ones survived, "a" would
    // still lead to column 2, which this one-column result does not have.
    m_statement.Prepare(std::string("SELECT 7 AS x"));
    ASSERT_TRUE(m_statement.FetchRow());
    EXPECT_EQ(m_statement.GetColumnInt("x"), 7);
    EXPECT_THROW(m_statement.GetColumnInt("a"), SQLiteException);
}

TEST_F(StatementTest, FetchRowEndsWithFalseAfterTheLastRow) {
    m_statement.Prepare(std::string("SELECT id FROM T ORDER BY id"));
    for (int id = 1; id <= 3; ++id) {
        ASSERT_TRUE(m_statement.FetchRow());
        EXPECT_EQ(m_statement.GetColumnInt(0), id);
    }
    EXPECT_FALSE(m_statement.FetchRow());
}

TEST_F(StatementTest, FetchRowReportsABusyDatabase) {
    SQLiteDatabase other(m_database.GetFileName(), SQLITE_OPEN_READWRITE);
    SQLiteStatement lock(&other);
    lock.RunSql("BEGIN EXCLUSIVE;");
    // Preparing succeeds under the other connection's lock; the refusal comes when FetchRow steps
    // and has to read the file.
    m_statement.Prepare(std::string("SELECT id FROM T"));
    const SQLiteException error = Thrown([&] { m_statement.FetchRow(); });
    // The message is the wrapper's own wording, but the code is SQLite's, so a caller can
    // recognise a busy database by code.
    EXPECT_EQ(error.GetMessage(), "FetchRow() SQLITE_BUSY");
    EXPECT_EQ(error.GetCode(), SQLITE_BUSY);
    lock.CommitTransaction();
}

// A failure part-way through the rows must not pass for their end: the caller would take part for the whole.
TEST_F(StatementTest, FetchRowReportsFailuresWithExtendedCodesInsteadOfEndingTheRows) {
    // An INSERT yields no rows, so a FetchRow that only asked whether a row had arrived would give
    // false here, just as at a normal end.
    m_statement.Prepare(std::string("INSERT INTO T (id) VALUES (2)"));
    const SQLiteException error = Thrown([&] { m_statement.FetchRow(); });
    EXPECT_EQ(error.GetCode(), SQLITE_CONSTRAINT_PRIMARYKEY);
    EXPECT_EQ(error.GetMessage(), "UNIQUE constraint failed: T.id");
}

TEST_F(StatementTest, SingleTextResultGivesTheFirstColumnOrTheDefault) {
    EXPECT_EQ(m_statement.GetSingleTextResult("SELECT t FROM T ORDER BY id", "none"), "one");
    EXPECT_EQ(m_statement.GetSingleTextResult("SELECT t FROM T WHERE id = 9", "none"), "none");
    // The integer 20 comes back as text, through SQLite's conversion on reading.
    EXPECT_EQ(m_statement.GetSingleTextResult("SELECT n FROM T WHERE id = 2"), "20");
}

TEST_F(StatementTest, ClearedBindingsAndAResetLetAStatementRunAgain) {
    m_statement.Prepare(std::string("INSERT INTO T (id, t) VALUES (@id, @t)"));
    m_statement.BindInteger(1, 7);
    m_statement.BindText(2, "seven");
    EXPECT_FALSE(m_statement.Step());
    // Both calls are needed: a reset keeps the bound values, and SQLite refuses new bindings on a
    // stepped statement until it is reset. The second run binds only the id, so its text is NULL
    // and not "seven".
    m_statement.ClearBoundValues();
    m_statement.ResetStatement();
    m_statement.BindInteger(1, 8);
    EXPECT_FALSE(m_statement.Step());
    m_statement.Finalize();
    EXPECT_EQ(history_test::Rows(m_database.GetHandle(), "SELECT id, t FROM T WHERE id > 3 ORDER BY id"),
              (std::vector<history_test::Row>{{"I:7", "T:seven"}, {"I:8", "NULL"}}));
}

TEST_F(StatementTest, ATransactionBecomesVisibleToOthersAtItsCommit) {
    SQLiteDatabase other(m_database.GetFileName(), SQLITE_OPEN_READWRITE);
    SQLiteStatement reader(&other);
    m_statement.StartTransaction();
    m_statement.RunSql("INSERT INTO T (id) VALUES (4)");
    m_statement.RunSql("INSERT INTO T (id) VALUES (5)");
    // The count stays at 3 while two inserts are pending and becomes 5 at the commit, so the other
    // connection never sees 4.
    EXPECT_EQ(reader.GetSingleTextResult("SELECT COUNT(1) FROM T"), "3");
    m_statement.CommitTransaction();
    EXPECT_EQ(reader.GetSingleTextResult("SELECT COUNT(1) FROM T"), "5");
}

TEST_F(StatementTest, WideStatementsReachSqliteAsUtf16) {
    // The last character lies outside the 16-bit range and becomes the pair D83D DE00 in UTF-16; a
    // conversion that took units one by one would spoil it.
    m_statement.Prepare(std::wstring(L"SELECT 'Gr\u00FC\u00DFe \U0001F600' AS \"\u540D\u524D\""));
    ASSERT_TRUE(m_statement.FetchRow());
    // The expected text is split before "e" because a hex escape takes every hex digit that
    // follows, so \x9F and e would run together.
    EXPECT_EQ(m_statement.GetColumnString("\xE5\x90\x8D\xE5\x89\x8D"),
              "Gr\xC3\xBC\xC3\x9F"
              "e \xF0\x9F\x98\x80");
    EXPECT_EQ(Thrown([&] { m_statement.Prepare(std::wstring(L" -- nothing")); }).GetMessage(),
              "Prepare() SQL statement failed");
}

// A close refused for an unfinished statement throws and keeps the connection; destroying the objects in either
// order afterwards throws nothing and leaks nothing.
TEST_F(StatementTest, ClosingWithAnUnfinishedStatementFailsAndDestructionStillCleansUp) {
    // Both objects are held by pointer so that the test can choose the order in which they end.
    auto database = std::make_unique<SQLiteDatabase>(m_database.GetFileName(), SQLITE_OPEN_READWRITE);
    auto statement = std::make_unique<SQLiteStatement>(database.get());
    statement->Prepare(std::string("SELECT id FROM T"));
    // One row of three is fetched, which leaves the statement unfinished and the connection in
    // use.
    ASSERT_TRUE(statement->FetchRow());
    const SQLiteException error = Thrown([&] { database->CloseConnection(); });
    EXPECT_EQ(error.GetCode(), SQLITE_BUSY);
    EXPECT_NE(database->GetHandle(), nullptr);
    // The database goes first here, so the statement's destructor runs when the object it points
    // to no longer exists and must not reach through that pointer.
    EXPECT_NO_THROW(database.reset());
    EXPECT_NO_THROW(statement.reset());
}

}  // namespace
