/*
 * Runs SQLite's integrity check and gathers its rows into one report; a database error ends up in
 * the report and isn't thrown on.
 */
#include "history/IntegrityCheck.h"

#include "history/sqlite/SQLiteStatement.h"

history::IntegrityReport history::CheckIntegrity(Kompex::SQLiteDatabase& database) {
    IntegrityReport report;
    try {
        Kompex::SQLiteStatement statement(&database);
        statement.Prepare("PRAGMA INTEGRITY_CHECK(1)");
        while (statement.FetchRow()) {
            if (!report.text.empty()) {
                report.text.push_back('\n');
            }
            report.text.append(statement.GetColumnString(0));
        }
        // Set only after the last row, so a check that fails midway doesn't count as sound.
        report.ran = true;
    } catch (const Kompex::SQLiteException& error) {
        report.code = error.GetCode();
        report.error = error.GetMessage();
    }
    return report;
}
