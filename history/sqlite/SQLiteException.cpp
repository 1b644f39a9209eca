/*
 * Builds the exceptions of the database wrapper. Wrapper and FromConnection both go through
 * WithCode, which reduces the source path to its last part before storing it, and GetString later
 * formats the stored parts.
 */
#include "history/sqlite/SQLiteException.h"

#include <sqlite3.h>

#include <string_view>

namespace Kompex {

namespace {

// The file's own name is enough to find the raising line; the build folder would only lengthen every log line.
std::string FileName(const SourcePosition& where) {
    const std::string_view path = where.file;
    const auto slash = path.find_last_of('/');
    // "a/b.cpp" gives "b.cpp"; a path without a slash is kept whole.
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

SQLiteException::SQLiteException(std::string file, int line, std::string message, int code)
    : m_message(std::move(message)), m_file(std::move(file)), m_line(line), m_code(code) {}

SQLiteException SQLiteException::Wrapper(std::string message, SourcePosition where) {
    return WithCode(std::move(message), -1, where);
}

SQLiteException SQLiteException::WithCode(std::string message, int code, SourcePosition where) {
    return SQLiteException(FileName(where), where.line, std::move(message), code);
}

SQLiteException SQLiteException::FromConnection(sqlite3* connection, SourcePosition where) {
    // Message and code are copied now, because the next call on the connection may overwrite them
    // and closing it frees the message.
    return WithCode(sqlite3_errmsg(connection), sqlite3_extended_errcode(connection), where);
}

std::string SQLiteException::GetString() const {
    return "file: " + m_file + "\nline number: " + std::to_string(m_line) + "\nerror: " + m_message + "\n";
}

}  // namespace Kompex
