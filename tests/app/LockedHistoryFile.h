#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>

#include "tests/support/FileBytes.h"

namespace test {

// A user's history database in `folder` held by another connection in exclusive mode, as another program would
// hold it, with the bytes it had then; and what the history made beside it.
class LockedHistoryFile {
public:
    LockedHistoryFile(std::filesystem::path folder, const std::string& user)
        : m_folder(std::move(folder)), m_file(m_folder / (user + "_db")) {
        EXPECT_EQ(sqlite3_open(m_file.string().c_str(), &m_holder), SQLITE_OK);
        EXPECT_EQ(
            sqlite3_exec(m_holder, "CREATE TABLE Kept(x); PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        m_bytes = ReadFileBytes(m_file);
    }
    ~LockedHistoryFile() { Release(); }
    LockedHistoryFile(const LockedHistoryFile&) = delete;
    LockedHistoryFile& operator=(const LockedHistoryFile&) = delete;

    void Release() {
        sqlite3_close(m_holder);
        m_holder = nullptr;
    }
    bool Untouched() const { return ReadFileBytes(m_file) == m_bytes; }
    // The temporary database files, without their journals.
    std::size_t TemporaryDatabases() const {
        std::size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder)) {
            const std::string name = entry.path().filename().string();
            count += name.starts_with("tdb") && name.find('-') == std::string::npos ? 1 : 0;
        }
        return count;
    }

private:
    const std::filesystem::path m_folder;
    const std::filesystem::path m_file;
    sqlite3* m_holder = nullptr;
    std::string m_bytes;
};

}  // namespace test
