#pragma once

#include <string>

struct sqlite3;

namespace Kompex {

// One SQLite connection. Used by one thread at a time; the history store does the locking.
class SQLiteDatabase {
public:
    // Opens at once (`OpenConnection`); `vfs` null means SQLite's default.
    SQLiteDatabase(const std::string& fileName, int flags, const char* vfs = nullptr);
    // Closes, dropping any failure: a close refused for unfinished statements is completed by SQLite once the last
    // of them is finalized.
    virtual ~SQLiteDatabase();
    SQLiteDatabase(const SQLiteDatabase&) = delete;
    SQLiteDatabase& operator=(const SQLiteDatabase&) = delete;

    // Closes an open connection first. Turns on extended result codes, so every code carries its detail. A new
    // database file is made readable by its owner only.
    void OpenConnection(const std::string& fileName, int flags, const char* vfs = nullptr);
    // A failure (statements still unfinished) throws and leaves the connection open.
    void CloseConnection();

    // For the calls the wrapper does not cover (online backup, connection settings); null while closed.
    sqlite3* GetHandle() const { return m_handle; }
    // The UTF-8 name the connection was opened with; empty while closed.
    const std::string& GetFileName() const { return m_fileName; }

private:
    sqlite3* m_handle = nullptr;
    std::string m_fileName;
};

}  // namespace Kompex
