#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "history/sqlite/SQLiteException.h"

struct sqlite3;
struct sqlite3_stmt;

namespace Kompex {

class SQLiteDatabase;

// One prepared statement on a connection, with typed binding (parameters from 1) and reading (columns from 0).
// Every failure throws `SQLiteException`; after a throw the statement keeps its state, so the caller resets,
// clears or finalizes it. Used by one thread at a time.
class SQLiteStatement {
public:
    // `database` must outlive every call that reaches SQLite through it.
    explicit SQLiteStatement(SQLiteDatabase* database);
    // Finalizes, dropping any failure.
    virtual ~SQLiteStatement();
    SQLiteStatement(const SQLiteStatement&) = delete;
    SQLiteStatement& operator=(const SQLiteStatement&) = delete;

    // Compiles the first statement of `sql` (UTF-8), finalizing the one held before. Text without a statement
    // (empty, blanks or comments) throws "Prepare() SQL statement failed".
    void Prepare(const std::string& sql);
    // The same for wide text, handed to SQLite as UTF-16.
    void Prepare(const std::wstring& sql);
    // True for a row, false when done; any other result throws.
    bool Step();
    void StepAndFinalize();
    void RunSql(const std::string& sql);
    // True for a row, false when done; any failure throws, a busy database as "FetchRow() SQLITE_BUSY" (code 5)
    // and a misuse as "FetchRow() SQLITE_MISUSE" (code 21), whatever their extended detail.
    bool FetchRow();
    void Finalize();
    void ResetStatement();
    void ClearBoundValues();

    void BindInteger(int parameter, int value);
    void BindFlag(int parameter, bool value);
    // SQLite copies the bytes at once.
    void BindText(int parameter, const std::string& value);
    void BindReal(int parameter, double value);
    void BindInteger64(int parameter, std::int64_t value);

    // A NULL column reads as empty text; text stops at its first zero byte.
    std::string GetColumnString(int column) const;
    int GetColumnInt(int column) const;
    bool GetColumnBool(int column) const;
    std::int64_t GetColumnInt64(int column) const;
    double GetColumnDouble(int column) const;
    // Valid until the next step, reset or finalize.
    const void* GetColumnBlob(int column) const;
    int GetColumnBytes(int column) const;

    std::string GetColumnString(const std::string& name) const;
    int GetColumnInt(const std::string& name) const;
    bool GetColumnBool(const std::string& name) const;
    // Of two columns with the same name, the later one.
    int GetAssignedColumnNumber(const std::string& name) const;

    // Column 0 of the first row of `sql` as text, or `defaultText` when there is no row.
    std::string GetSingleTextResult(const std::string& sql, const std::string& defaultText = std::string());
    void StartTransaction();
    void CommitTransaction();

private:
    void PrepareWith(const std::function<int(sqlite3*, sqlite3_stmt**)>& compile);
    sqlite3* Connection() const;
    SQLiteException Failure(int result, SourcePosition where = SourcePosition::Current()) const;
    void ThrowOnFailure(int result, SourcePosition where = SourcePosition::Current()) const;
    void RequireStatement() const;
    void RequireColumn(int column, const char* operation) const;
    void BuildColumnIndex() const;

    SQLiteDatabase* m_database;
    sqlite3_stmt* m_statement = nullptr;
    // Built on the first read by name after each prepare.
    mutable std::map<std::string, int> m_columnNumbers;
    mutable bool m_columnNumbersBuilt = false;
};

}  // namespace Kompex
