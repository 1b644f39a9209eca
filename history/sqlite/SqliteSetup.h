#pragma once

namespace Kompex {
class SQLiteDatabase;
}

namespace history {

// Switches SQLite to serialized threading mode for the whole process, so that a connection may be used from any
// thread; SQLite accepts this only before its first connection. Done once: after a success later calls give
// success at once, after a failure the next call tries again. Gives SQLite's result code.
int ConfigureSqliteSerializedMode();
// Tests: forgets an earlier success, so that the next call asks SQLite again (after the test has shut it down).
void ForgetSqliteSerializedMode();

// Turns on defensive mode, which refuses statements that could corrupt the file (writing the schema table
// directly, turning the journal off, ...). Gives SQLite's result code.
int EnableSqliteDefensiveMode(Kompex::SQLiteDatabase& database);

// Copies the whole "main" database of `source` over that of `destination` with the online backup interface, in
// one step. Gives 0 on success, else the failing step's code, or the code of finishing the copy.
int BackupSqliteDatabase(Kompex::SQLiteDatabase& source, Kompex::SQLiteDatabase& destination);

}  // namespace history
