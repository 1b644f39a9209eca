/*
 * Cleans a borrowed statement in two separate tries, so a throwing reset still lets the bindings
 * be cleared.
 */
#include "history/StatementCleanup.h"

#include "history/sqlite/SQLiteStatement.h"

history::StatementCleanup::~StatementCleanup() {
    try {
        m_statement.ResetStatement();
    } catch (const Kompex::SQLiteException&) {
    }
    try {
        m_statement.ClearBoundValues();
    } catch (const Kompex::SQLiteException&) {
    }
}
