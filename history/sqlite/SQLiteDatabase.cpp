#include "history/sqlite/SQLiteDatabase.h"

#include <sqlite3.h>

#include <cstdio>

#include "history/sqlite/SQLiteException.h"
#include "platform/system/Files.h"

namespace Kompex {

namespace {

bool NamesAFile(const std::string& fileName, int flags) {
    return (flags & SQLITE_OPEN_CREATE) && !(flags & SQLITE_OPEN_MEMORY) && !fileName.empty() &&
           fileName != ":memory:" && fileName.rfind("file:", 0) != 0;
}

// SQLite creates database files readable by everyone; history is private, so the file is made first with the
// owner's rights alone. Its journal and write-ahead files take the database file's rights. An existing file is
// left as it is, and a failure here is left for the open to report.
void CreatePrivateFile(const std::string& fileName) {
    if (std::FILE* file = plat::OpenPrivateFile(fileName, "ab")) {
        std::fclose(file);
    }
}

}  // namespace

SQLiteDatabase::SQLiteDatabase(const std::string& fileName, int flags, const char* vfs) {
    OpenConnection(fileName, flags, vfs);
}

SQLiteDatabase::~SQLiteDatabase() {
    try {
        CloseConnection();
    } catch (const SQLiteException&) {
        sqlite3_close_v2(m_handle);
    }
}

void SQLiteDatabase::OpenConnection(const std::string& fileName, int flags, const char* vfs) {
    CloseConnection();
    if (NamesAFile(fileName, flags)) {
        CreatePrivateFile(fileName);
    }
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(fileName.c_str(), &handle, flags, vfs) != SQLITE_OK) {
        const SQLiteException error = SQLiteException::FromConnection(handle);
        sqlite3_close(handle);
        throw error;
    }
    sqlite3_extended_result_codes(handle, 1);
    m_handle = handle;
    m_fileName = fileName;
}

void SQLiteDatabase::CloseConnection() {
    if (!m_handle) {
        return;
    }
    if (sqlite3_close(m_handle) != SQLITE_OK) {
        throw SQLiteException::FromConnection(m_handle);
    }
    m_handle = nullptr;
    m_fileName.clear();
}

}  // namespace Kompex
