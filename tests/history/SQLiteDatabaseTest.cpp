/*
 * Runs the SQLite wrapper and its setup helpers against files in a temporary folder and against
 * databases in memory: opening and closing, file rights, write-ahead logging, defensive mode,
 * threading mode and backup. The wrapper reports failures as exceptions with SQLite's code, while
 * the setup helpers return the code itself. Some checks go past the wrapper and ask SQLite through
 * the raw handle. The threading test changes the library for the whole process and shuts it down
 * on the way, so no connection may be open at that point.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "history/sqlite/SQLiteDatabase.h"
#include "history/sqlite/SQLiteException.h"
#include "history/sqlite/SQLiteStatement.h"
#include "history/sqlite/SqliteSetup.h"
#include "tests/history/SqliteRows.h"
#include "tests/support/TempFolder.h"

namespace {

using Kompex::SQLiteDatabase;
using Kompex::SQLiteException;
using Kompex::SQLiteStatement;

constexpr int kReadWriteCreate = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;

unsigned Mode(const std::string& path) {
    // Zeroed, so that a failed stat gives mode 0 next to its failed expectation and not stray
    // bits.
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    // st_mode holds the file type as well; the mask leaves the permission bits for the comparison.
    return info.st_mode & 0777;
}

class DatabaseTest : public ::testing::Test {
protected:
    std::string File(const char* name) const { return (m_folder / name).string(); }

    // Outlives the databases in it: a test's local objects go before the fixture, and the members
    // of a derived fixture go before this one.
    test::TempFolder m_folder;
};

TEST_F(DatabaseTest, AFailedOpenThrowsSqlitesMessageAndCode) {
    try {
        // SQLite creates a missing file but not a missing folder, so the create flag does not help
        // here.
        SQLiteDatabase database(File("missing/test_db"), kReadWriteCreate);
        FAIL() << "opened";
    } catch (const SQLiteException& error) {
        EXPECT_EQ(error.GetCode(), SQLITE_CANTOPEN);
        EXPECT_EQ(error.GetMessage(), "unable to open database file");
    }
    EXPECT_FALSE(std::filesystem::exists(File("missing")));
}

TEST_F(DatabaseTest, OpeningAgainClosesFirstAndClosingForgetsTheName) {
    SQLiteDatabase database(File("first_db"), kReadWriteCreate);
    EXPECT_EQ(database.GetFileName(), File("first_db"));
    database.OpenConnection(File("second_db"), kReadWriteCreate);
    EXPECT_EQ(database.GetFileName(), File("second_db"));
    // Written after the switch, so finding T in the second file at the end shows that the second
    // open really changed files.
    SQLiteStatement(&database).RunSql("CREATE TABLE T (x)");
    database.CloseConnection();
    EXPECT_EQ(database.GetHandle(), nullptr);
    EXPECT_EQ(database.GetFileName(), "");
    EXPECT_NO_THROW(database.CloseConnection());

    database.OpenConnection(File("second_db"), SQLITE_OPEN_READONLY);
    EXPECT_EQ(SQLiteStatement(&database).GetSingleTextResult("SELECT name FROM sqlite_master"), "T");
}

// History is private: the database and the files SQLite keeps beside it are readable by their owner only.
TEST_F(DatabaseTest, NewDatabaseFilesAndTheirWriteAheadLogAreOwnerOnly) {
    const std::string path = File("user_db");
    SQLiteDatabase database(path, kReadWriteCreate | SQLITE_OPEN_FULLMUTEX);
    SQLiteStatement statement(&database);
    EXPECT_EQ(statement.GetSingleTextResult("PRAGMA journal_mode=WAL;"), "wal");
    statement.RunSql("CREATE TABLE T (x)");
    // The log and its shared memory file exist only while a connection is open, so the rights are
    // checked before the database closes.
    for (const std::string& file : {path, path + "-wal", path + "-shm"}) {
        EXPECT_EQ(Mode(file), 0600u) << file;
    }
    // A name that SQLite treats specially and not as a path, so no file of that name may appear.
    SQLiteDatabase memory(":memory:", kReadWriteCreate);
    EXPECT_FALSE(std::filesystem::exists(":memory:"));
}

TEST_F(DatabaseTest, WriteAheadLoggingStaysOnAndLetsReadersSeeTheLastCommit) {
    const std::string path = File("user_db");
    SQLiteDatabase writer(path, kReadWriteCreate);
    SQLiteStatement write(&writer);
    write.GetSingleTextResult("PRAGMA journal_mode=WAL;");
    write.RunSql("CREATE TABLE T (x)");
    write.RunSql("INSERT INTO T VALUES (1)");

    SQLiteDatabase reader(path, SQLITE_OPEN_READWRITE);
    SQLiteStatement read(&reader);
    // This connection only asks. The mode is stored in the database file, so it holds for
    // connections that never set it.
    EXPECT_EQ(read.GetSingleTextResult("PRAGMA journal_mode;"), "wal");
    write.StartTransaction();
    write.RunSql("INSERT INTO T VALUES (2)");
    // Row 2 is written but not committed. The reader is not blocked by the open transaction and
    // still counts 1; after the commit it counts 2.
    EXPECT_EQ(read.GetSingleTextResult("SELECT COUNT(1) FROM T"), "1");
    write.CommitTransaction();
    EXPECT_EQ(read.GetSingleTextResult("SELECT COUNT(1) FROM T"), "2");
}

TEST_F(DatabaseTest, DefensiveModeRefusesWritingTheSchemaTable) {
    SQLiteDatabase database(File("user_db"), kReadWriteCreate);
    ASSERT_EQ(history::EnableSqliteDefensiveMode(database), SQLITE_OK);
    int defensive = 0;
    // The argument -1 leaves the setting as it is and only reports it through the last pointer.
    sqlite3_db_config(database.GetHandle(), SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive);
    EXPECT_EQ(defensive, 1);

    SQLiteStatement statement(&database);
    statement.RunSql("CREATE TABLE T (x)");
    statement.RunSql("PRAGMA writable_schema=ON;");
    EXPECT_THROW(statement.RunSql("UPDATE sqlite_master SET sql='CREATE TABLE T (y)'"), SQLiteException);
    EXPECT_EQ(statement.GetSingleTextResult("SELECT sql FROM sqlite_master"), "CREATE TABLE T (x)");

    SQLiteDatabase closed(":memory:", kReadWriteCreate);
    // Closing leaves a null handle, and the helper answers that with a code and no exception.
    closed.CloseConnection();
    EXPECT_EQ(history::EnableSqliteDefensiveMode(closed), SQLITE_MISUSE);
}

// SQLite takes the threading mode only while no connection exists: a refused attempt is tried again later, and
// once done the mode holds for every new connection.
TEST(SqliteSetup, SerializedModeIsRetriedUntilItTakesAndThenKept) {
    // Drops a success remembered from earlier in the process, so that the next attempt really asks
    // SQLite.
    history::ForgetSqliteSerializedMode();
    ASSERT_EQ(sqlite3_initialize(), SQLITE_OK);
    // An initialized library refuses a change of its threading mode with SQLITE_MISUSE. Only after
    // the shutdown below can the same call succeed.
    EXPECT_EQ(history::ConfigureSqliteSerializedMode(), SQLITE_MISUSE);
    ASSERT_EQ(sqlite3_shutdown(), SQLITE_OK);
    EXPECT_EQ(history::ConfigureSqliteSerializedMode(), SQLITE_OK);
    EXPECT_EQ(history::ConfigureSqliteSerializedMode(), SQLITE_OK);

    SQLiteDatabase database(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // A connection has a mutex only in serialized mode. This one was opened without
    // SQLITE_OPEN_FULLMUTEX, so the mutex comes from the mode set for the whole process.
    EXPECT_NE(sqlite3_db_mutex(database.GetHandle()), nullptr);
}

class BackupTest : public DatabaseTest {
protected:
    BackupTest() : m_file(File("user_db"), kReadWriteCreate) {
        // Gives a copy something of many kinds to lose: a collation, a descending index, a
        // trigger, a null, a negative real, a blob with a zero byte and one of 9000 bytes. The
        // trigger exists before the rows are inserted, so U receives 'a' and 'b'.
        history_test::Exec(m_file.GetHandle(),
                           "CREATE TABLE T (id TEXT PRIMARY KEY COLLATE NOCASE, n INTEGER, r REAL, b BLOB);"
                           "CREATE INDEX I ON T (n DESC);"
                           "CREATE TABLE U (x);"
                           "CREATE TRIGGER G AFTER INSERT ON T BEGIN INSERT INTO U VALUES (new.id); END;"
                           "INSERT INTO T VALUES ('a', 1, 1.5, X'00FF'), ('b', NULL, -2.25, randomblob(9000));");
    }

    SQLiteDatabase m_file;
};

TEST_F(BackupTest, AFileCopiedToMemoryAndBackToAnotherFileKeepsEverything) {
    SQLiteDatabase memory(":memory:", kReadWriteCreate);
    ASSERT_EQ(history::BackupSqliteDatabase(m_file, memory), SQLITE_OK);
    SQLiteDatabase copy(File("user_db.bak"), kReadWriteCreate);
    ASSERT_EQ(history::BackupSqliteDatabase(memory, copy), SQLITE_OK);

    // The random blob differs from run to run, so the copies are compared with the dump of their
    // source and not with a fixed text.
    const auto original = history_test::Dump(m_file.GetHandle());
    EXPECT_EQ(original.size(), 11u);
    EXPECT_EQ(history_test::Dump(memory.GetHandle()), original);
    EXPECT_EQ(history_test::Dump(copy.GetHandle()), original);
    EXPECT_EQ(Mode(File("user_db.bak")), 0600u);
}

TEST_F(BackupTest, ACopyOverALockedDatabaseReportsBusyAndChangesNothing) {
    SQLiteDatabase target(File("target_db"), kReadWriteCreate);
    history_test::Exec(target.GetHandle(), "CREATE TABLE Kept (x); INSERT INTO Kept VALUES (1);");
    SQLiteDatabase holder(File("target_db"), SQLITE_OPEN_READWRITE);
    SQLiteStatement lock(&holder);
    // The lock belongs to a connection of its own, so the copy meets it from outside, as it would
    // with another user of the file.
    lock.RunSql("BEGIN EXCLUSIVE;");

    EXPECT_EQ(history::BackupSqliteDatabase(m_file, target), SQLITE_BUSY);
    // Ends the exclusive lock, without which the target could not be read for the check below.
    lock.CommitTransaction();
    // Kept is the only name left in the target's schema, so nothing of the source's tables, index
    // or trigger got through.
    EXPECT_EQ(history_test::Rows(target.GetHandle(), "SELECT name FROM sqlite_master"),
              (std::vector<history_test::Row>{{"T:Kept"}}));
}

}  // namespace
