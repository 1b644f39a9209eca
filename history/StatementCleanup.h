#pragma once

namespace Kompex {
class SQLiteStatement;
}

namespace history {

// Leaves a shared statement reset and without bindings when the scope ends, whatever happened in it, so that the
// next user finds it clean; failures of the clean-up itself are dropped (a reset after a failed step reports that
// failure again).
class StatementCleanup {
public:
    explicit StatementCleanup(Kompex::SQLiteStatement& statement) : m_statement(statement) {}
    ~StatementCleanup();
    StatementCleanup(const StatementCleanup&) = delete;
    StatementCleanup& operator=(const StatementCleanup&) = delete;

private:
    Kompex::SQLiteStatement& m_statement;
};

}  // namespace history
