/*
 * Wraps one compiled SQLite statement and turns SQLite's failure codes into exceptions. The usual
 * path is Prepare, the binds, FetchRow or Step, the column reads while a row is current, and
 * Finalize. Preparing again drops the previous statement, so one object can run several in turn.
 * Both Prepare overloads meet in PrepareWith, and Failure chooses between the connection's own
 * error and a generic text. The index of column names is built at the first lookup by name and
 * holds until Finalize.
 */
#include "history/sqlite/SQLiteStatement.h"

#include <sqlite3.h>

#include "foundation/vocabulary/TextConvert.h"
#include "history/sqlite/SQLiteDatabase.h"
#include "history/sqlite/SQLiteException.h"

namespace Kompex {

// The database is borrowed, not owned: it must outlive every later Prepare on this object.
SQLiteStatement::SQLiteStatement(SQLiteDatabase* database) : m_database(database) {}

SQLiteStatement::~SQLiteStatement() {
    try {
        Finalize();
    } catch (const SQLiteException&) {
    }
}

void SQLiteStatement::Prepare(const std::string& sql) {
    PrepareWith([&sql](sqlite3* connection, sqlite3_stmt** statement) {
        // The null last argument drops the position where compiling stopped, so of "A; B" only A
        // is compiled and B is silently ignored.
        return sqlite3_prepare_v2(connection, sql.data(), static_cast<int>(sql.size()), statement, nullptr);
    });
}

void SQLiteStatement::Prepare(const std::wstring& sql) {
    const std::u16string utf16 = foundation::WideToUtf16(sql);
    PrepareWith([&utf16](sqlite3* connection, sqlite3_stmt** statement) {
        // SQLite wants the length in bytes here, not in UTF-16 units: 10 units are passed as 20.
        return sqlite3_prepare16_v2(connection, utf16.data(), static_cast<int>(utf16.size() * sizeof(char16_t)),
                                    statement, nullptr);
    });
}

// A closed database counts as none: SQLite must never be handed a null connection to compile on.
void SQLiteStatement::PrepareWith(const std::function<int(sqlite3*, sqlite3_stmt**)>& compile) {
    if (!m_database || !m_database->GetHandle()) {
        throw SQLiteException::Wrapper("database pointer invalid");
    }
    // Must come before compiling, which overwrites m_statement; the old statement would otherwise
    // leak and later keep the connection from closing.
    Finalize();
    if (compile(m_database->GetHandle(), &m_statement) != SQLITE_OK) {
        throw SQLiteException::FromConnection(m_database->GetHandle());
    }
    // SQLite reports success with a null statement for text that holds no SQL, such as an empty
    // string or a lone comment.
    if (!m_statement) {
        throw SQLiteException::Wrapper("Prepare() SQL statement failed");
    }
}

// True when a row is ready, false when the statement has finished.
bool SQLiteStatement::Step() {
    const int result = sqlite3_step(m_statement);
    if (result != SQLITE_ROW && result != SQLITE_DONE) {
        throw Failure(result);
    }
    return result == SQLITE_ROW;
}

void SQLiteStatement::StepAndFinalize() {
    // When this throws, Finalize below is skipped; the failed statement stays until the next
    // Prepare or the destructor releases it.
    Step();
    Finalize();
}

void SQLiteStatement::RunSql(const std::string& sql) {
    Prepare(sql);
    StepAndFinalize();
}

// A read that fails part-way must not look like the end of the rows, or a caller would take a partial result
// for the whole; so every failure throws, with the plain busy and misuse texts whatever their extended detail.
bool SQLiteStatement::FetchRow() {
    const int result = sqlite3_step(m_statement);
    // The low byte is the plain result code: the extended busy code 517 (2 * 256 + 5) becomes 5,
    // SQLITE_BUSY.
    switch (result & 0xFF) {
        case SQLITE_ROW:
            return true;
        case SQLITE_DONE:
            return false;
        case SQLITE_BUSY:
            throw SQLiteException::WithCode("FetchRow() SQLITE_BUSY", SQLITE_BUSY);
        case SQLITE_MISUSE:
            throw SQLiteException::WithCode("FetchRow() SQLITE_MISUSE", SQLITE_MISUSE);
        default:
            throw Failure(result);
    }
}

void SQLiteStatement::Finalize() {
    // The result is dropped, because it only repeats a failure of the last step. A null statement
    // is a harmless no-op, so Finalize can be called repeatedly.
    sqlite3_finalize(m_statement);
    m_statement = nullptr;
    // The next statement may have other columns, so the name index has to be rebuilt.
    m_columnNumbersBuilt = false;
}

void SQLiteStatement::ResetStatement() {
    // SQLite accepts a reset of a null statement as success, so without this check the call would
    // pass unnoticed.
    RequireStatement();
    // sqlite3_reset returns the last step's failure again, so this can throw although the
    // statement has been reset.
    ThrowOnFailure(sqlite3_reset(m_statement));
}

void SQLiteStatement::ClearBoundValues() {
    RequireStatement();
    ThrowOnFailure(sqlite3_clear_bindings(m_statement));
}

// Parameters count from 1, while the columns read below count from 0.
void SQLiteStatement::BindInteger(int parameter, int value) {
    ThrowOnFailure(sqlite3_bind_int(m_statement, parameter, value));
}

void SQLiteStatement::BindFlag(int parameter, bool value) {
    BindInteger(parameter, value ? 1 : 0);
}

void SQLiteStatement::BindText(int parameter, const std::string& value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes before returning, so `value` may be a
    // temporary.
    ThrowOnFailure(
        sqlite3_bind_text(m_statement, parameter, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT));
}

void SQLiteStatement::BindReal(int parameter, double value) {
    ThrowOnFailure(sqlite3_bind_double(m_statement, parameter, value));
}

void SQLiteStatement::BindInteger64(int parameter, std::int64_t value) {
    ThrowOnFailure(sqlite3_bind_int64(m_statement, parameter, value));
}

std::string SQLiteStatement::GetColumnString(int column) const {
    RequireColumn(column, "GetColumnString()");
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    // SQL NULL gives an empty string, and the text ends at its first zero byte even when more was
    // stored.
    return text ? std::string(text) : std::string();
}

int SQLiteStatement::GetColumnInt(int column) const {
    RequireColumn(column, "GetColumnInt()");
    return sqlite3_column_int(m_statement, column);
}

bool SQLiteStatement::GetColumnBool(int column) const {
    RequireColumn(column, "GetColumnBool()");
    return sqlite3_column_int(m_statement, column) != 0;
}

std::int64_t SQLiteStatement::GetColumnInt64(int column) const {
    RequireColumn(column, "GetColumnInt64()");
    return sqlite3_column_int64(m_statement, column);
}

double SQLiteStatement::GetColumnDouble(int column) const {
    RequireColumn(column, "GetColumnDouble()");
    return sqlite3_column_double(m_statement, column);
}

const void* SQLiteStatement::GetColumnBlob(int column) const {
    RequireColumn(column, "GetColumnBlob()");
    // The memory belongs to the statement: copy it before the next step, reset or Finalize. A blob
    // of zero length gives null, as SQL NULL does.
    return sqlite3_column_blob(m_statement, column);
}

int SQLiteStatement::GetColumnBytes(int column) const {
    RequireColumn(column, "GetColumnBytes()");
    return sqlite3_column_bytes(m_statement, column);
}

std::string SQLiteStatement::GetColumnString(const std::string& name) const {
    return GetColumnString(GetAssignedColumnNumber(name));
}

int SQLiteStatement::GetColumnInt(const std::string& name) const {
    return GetColumnInt(GetAssignedColumnNumber(name));
}

bool SQLiteStatement::GetColumnBool(const std::string& name) const {
    return GetColumnBool(GetAssignedColumnNumber(name));
}

int SQLiteStatement::GetAssignedColumnNumber(const std::string& name) const {
    // Built on demand, so statements read by column number alone never pay for it.
    if (!m_columnNumbersBuilt) {
        BuildColumnIndex();
    }
    const auto found = m_columnNumbers.find(name);
    if (found == m_columnNumbers.end()) {
        throw SQLiteException::Wrapper("GetAssignedColumnNumber() column name '" + name + "' does not exists");
    }
    return found->second;
}

void SQLiteStatement::BuildColumnIndex() const {
    m_columnNumbers.clear();
    const int count = sqlite3_column_count(m_statement);
    for (int column = 0; column < count; ++column) {
        if (const char* name = sqlite3_column_name(m_statement, column)) {
            // For duplicate names the last column wins: in "SELECT a, b, a" the name a means
            // column 2.
            m_columnNumbers.insert_or_assign(name, column);
        }
    }
    m_columnNumbersBuilt = true;
}

std::string SQLiteStatement::GetSingleTextResult(const std::string& sql, const std::string& defaultText) {
    Prepare(sql);
    // The default is used only when there is no row; a row holding NULL gives an empty string. The
    // text is copied before Finalize frees it.
    std::string text = FetchRow() ? GetColumnString(0) : defaultText;
    Finalize();
    return text;
}

void SQLiteStatement::StartTransaction() {
    // Runs through this object's own statement, so whatever was prepared on it is gone afterwards.
    RunSql("BEGIN;");
}

void SQLiteStatement::CommitTransaction() {
    RunSql("COMMIT;");
}

// The statement's own connection, or the database's when nothing is prepared.
sqlite3* SQLiteStatement::Connection() const {
    if (m_statement) {
        return sqlite3_db_handle(m_statement);
    }
    return m_database ? m_database->GetHandle() : nullptr;
}

// The connection's message and code, unless the connection did not record this failure (a call without a
// statement), when SQLite's own text for the result stands in.
SQLiteException SQLiteStatement::Failure(int result, SourcePosition where) const {
    sqlite3* connection = Connection();
    // Only the low bytes are compared, since either side may carry extended detail: 787 on the
    // connection matches a plain 19.
    if (connection && (sqlite3_extended_errcode(connection) & 0xFF) == (result & 0xFF)) {
        return SQLiteException::FromConnection(connection, where);
    }
    return SQLiteException::WithCode(sqlite3_errstr(result), result, where);
}

void SQLiteStatement::ThrowOnFailure(int result, SourcePosition where) const {
    // Meant for calls whose only success is SQLITE_OK; a step's ROW or DONE would count as a
    // failure here, which is why Step and FetchRow check their own results.
    if (result != SQLITE_OK) {
        throw Failure(result, where);
    }
}

void SQLiteStatement::RequireStatement() const {
    if (!m_statement) {
        throw SQLiteException::Wrapper("empty statement pointer");
    }
}

void SQLiteStatement::RequireColumn(int column, const char* operation) const {
    RequireStatement();
    // SQLite itself answers an invalid column number with NULL or 0, which a caller could not tell
    // from stored data.
    if (column < 0 || column >= sqlite3_column_count(m_statement)) {
        throw SQLiteException::Wrapper(std::string(operation) + " column number does not exists");
    }
}

}  // namespace Kompex
