/*
 * Reads SQLite query results into tagged strings, so that tests can compare databases with plain
 * equality. Rows prepares and steps one statement and hands each cell to Value, which picks the
 * tag and turns a blob into hex digits; Dump is built from several Rows calls. An SQL error is
 * recorded as a non-fatal test failure, so the caller goes on with whatever was read.
 */
#include "tests/history/SqliteRows.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>

namespace history_test {

namespace {

std::string Hex(const void* data, int size) {
    std::string text;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (int i = 0; i < size; ++i) {
        // Two hex digits and the terminating null: byte 10 becomes "0a".
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
        text += pair;
    }
    return text;
}

// Asks for the type before reading the value, since SQLite's accessors may convert a cell and
// leave its type undefined. The tag keeps integer 5 ("I:5") apart from text 5 ("T:5").
std::string Value(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_NULL:
            return "NULL";
        case SQLITE_INTEGER:
            return "I:" + std::to_string(sqlite3_column_int64(statement, column));
        case SQLITE_FLOAT:
            return "R:" + std::to_string(sqlite3_column_double(statement, column));
        case SQLITE_TEXT:
            return "T:" + std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
        default: {
            // An empty blob comes back as a null pointer with size 0; Hex then reads nothing and
            // the value is "B:".
            const void* blob = sqlite3_column_blob(statement, column);
            return "B:" + Hex(blob, sqlite3_column_bytes(statement, column));
        }
    }
}

}  // namespace

std::vector<Row> Rows(sqlite3* connection, const std::string& sql) {
    std::vector<Row> rows;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(connection);
        return rows;
    }
    int result;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
        Row row;
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            row.push_back(Value(statement, column));
        }
        rows.push_back(std::move(row));
    }
    // The loop also ends on an error such as a damaged page; the rows read before it are still
    // returned. The message is taken before the statement is finalized.
    EXPECT_EQ(result, SQLITE_DONE) << sql << ": " << sqlite3_errmsg(connection);
    sqlite3_finalize(statement);
    return rows;
}

void Exec(sqlite3* connection, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(connection, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        ADD_FAILURE() << sql << ": " << (error ? error : "?");
    }
    // Freeing null does nothing, so the success path needs no check.
    sqlite3_free(error);
}

std::vector<Row> Dump(sqlite3* connection) {
    std::vector<Row> dump = Rows(connection, "SELECT type,name,tbl_name,sql FROM sqlite_master ORDER BY name");
    for (const Row& table : Rows(connection, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name")) {
        // Cuts the two-character tag: "T:Entries" becomes "Entries".
        const std::string name = table[0].substr(2);
        dump.push_back({"table", name});
        for (Row& row : Rows(connection, "SELECT * FROM \"" + name + "\" ORDER BY rowid")) {
            dump.push_back(std::move(row));
        }
    }
    return dump;
}

}  // namespace history_test
