#pragma once

#include <string>
#include <vector>

struct sqlite3;

namespace history_test {

using Row = std::vector<std::string>;

// Every row of `sql` on `connection`, each value marked with its storage class ("NULL", "I:5", "R:1.5", "T:abc",
// "B:<hex>"), so that two databases compare value for value. Fails the test on an error.
std::vector<Row> Rows(sqlite3* connection, const std::string& sql);

// Runs `sql` (any number of statements) on `connection`; fails the test on an error.
void Exec(sqlite3* connection, const std::string& sql);

// The schema table and every row of every table, in a fixed order.
std::vector<Row> Dump(sqlite3* connection);

}  // namespace history_test
