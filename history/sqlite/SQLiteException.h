#pragma once

#include <string>

#include "history/sqlite/SourcePosition.h"

struct sqlite3;

namespace Kompex {

// The error every failing call of the database wrapper throws: SQLite's message and result code of the connection,
// or the wrapper's own text with code -1, and the wrapper's source position that raised it.
class SQLiteException {
public:
    SQLiteException(std::string file, int line, std::string message, int code);

    // The wrapper's own check failed.
    static SQLiteException Wrapper(std::string message, SourcePosition where = SourcePosition::Current());
    // The wrapper's own text with one of SQLite's result codes.
    static SQLiteException WithCode(std::string message, int code, SourcePosition where = SourcePosition::Current());
    // The last error of `connection` (its message and extended result code); null gives SQLite's no-memory text.
    static SQLiteException FromConnection(sqlite3* connection, SourcePosition where = SourcePosition::Current());

    const std::string& GetMessage() const { return m_message; }
    const std::string& GetFile() const { return m_file; }
    int GetLine() const { return m_line; }
    int GetCode() const { return m_code; }
    // "file: <file>\nline number: <line>\nerror: <message>\n", the form the history log carries.
    std::string GetString() const;

private:
    std::string m_message;
    std::string m_file;
    int m_line;
    int m_code;
};

}  // namespace Kompex
