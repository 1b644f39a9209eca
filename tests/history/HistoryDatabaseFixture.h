/*
 * Gives each test a history database of its own in a temporary folder, with the means to look into
 * it: raw SQL queries, counts of log lines and the payloads handed out by the schema check. The
 * file is open before the test body runs, but the schema is not checked until `CheckSchema` is
 * called, so a test can first put other tables in place.
 */
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/CLogger.h"
#include "history/CHistorySchema.h"
#include "history/sqlite/SQLiteDatabase.h"
#include "history/sqlite/SqliteSetup.h"
#include "platform/kernel/VirtualClock.h"
#include "tests/history/SqliteRows.h"
#include "tests/support/LogSink.h"
#include "tests/support/TempFolder.h"

namespace history_test {

constexpr std::uint32_t kProgramVersion = 1002;

// A history database file in a private folder, opened as the store opens it, with the schema helper, a log that
// records every line and the payloads the schema helper hands out.
class HistoryDatabaseFixture : public ::testing::Test {
protected:
    HistoryDatabaseFixture() {
        m_logger.AddDevice(m_log);
        Open();
    }

    void Open() {
        m_database = std::make_unique<Kompex::SQLiteDatabase>(
            Path(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX);
        history::EnableSqliteDefensiveMode(*m_database);
        // Foreign keys are a setting of the connection, not of the file, so each opening must
        // switch them on again for the ON DELETE clauses to work.
        Exec(Handle(), "PRAGMA foreign_keys=1;");
    }

    void Reopen() {
        // Closed first, as the assignment in `Open` alone would open the new connection while the
        // old one is still there.
        m_database.reset();
        Open();
    }

    std::string Path() const { return (m_folder / "user_db").string(); }
    sqlite3* Handle() const { return m_database->GetHandle(); }
    std::vector<Row> Query(const std::string& sql) const { return Rows(Handle(), sql); }

    CStorageTableExport::PayloadWriter RecordPayloads() {
        // The writer keeps a pointer to the fixture and must not outlive it. A later payload for
        // the same id replaces the earlier one.
        return [this](const std::string& historyId, const std::vector<std::uint8_t>& payload) {
            m_payloads[historyId] = payload;
        };
    }

    void CheckSchema() { m_schema.CheckSchema(*m_database, RecordPayloads()); }

    std::size_t Logged(const std::wstring& text) const { return m_log->Count(text); }
    std::size_t Failures() const {
        std::size_t count = 0;
        for (const auto& entry : m_log->Entries()) {
            // Only entries of level 2 count as failures.
            count += entry.level == 2 ? 1 : 0;
        }
        return count;
    }

    plat::ScopedVirtualClock m_clock;
    test::TempFolder m_folder;
    CLogger m_logger;
    std::shared_ptr<test::LogSink> m_log = std::make_shared<test::LogSink>();
    // Takes the address of `m_logger`, which therefore has to be declared above it.
    CHistorySchema m_schema{&m_logger, kProgramVersion};
    std::unique_ptr<Kompex::SQLiteDatabase> m_database;
    std::map<std::string, std::vector<std::uint8_t>> m_payloads;
};

}  // namespace history_test
