#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/CLogDevice.h"
#include "foundation/CLogger.h"
#include "foundation/SystemInfo.h"
#include "history/DatabaseProbe.h"
#include "tests/history/StoreFixture.h"
#include "tests/support/FileBytes.h"

namespace {

using history_test::Row;

constexpr int kPageSize = 4096;

// Runs an action on the thread that logs a line containing `text`, once. The action must log nothing itself: it runs
// while the logger delivers the line.
class LineTrigger : public CLogDevice {
public:
    LineTrigger(std::wstring text, std::function<void()> action)
        : m_text(std::move(text)), m_action(std::move(action)) {}

    void Write(int, const std::wstring& line) override {
        if (m_action && line.find(m_text) != std::wstring::npos) {
            std::exchange(m_action, nullptr)();
        }
    }

private:
    std::wstring m_text;
    std::function<void()> m_action;
};

class StoreMaintenanceTest : public history_test::StoreFixture {
protected:
    StoreMaintenanceTest() {
        m_client.On("OnStorageMaintenanceProgress", [this](bool running, int percent, const std::string& key) {
            std::lock_guard lock(m_mutex);
            m_progress.push_back(std::to_string(running) + " " + std::to_string(percent) + " " + key);
            m_changed.notify_all();
        });
    }

    // Waits for the end of the `count`-th maintenance.
    void WaitForEnds(std::size_t count) {
        std::unique_lock lock(m_mutex);
        const bool ended = m_changed.wait_for(lock, std::chrono::seconds(60), [&] {
            return static_cast<std::size_t>(std::count(m_progress.begin(), m_progress.end(), "0 100 ")) >= count;
        });
        ASSERT_TRUE(ended);
    }

    std::vector<std::string> Progress() {
        std::lock_guard lock(m_mutex);
        return m_progress;
    }

    // `action` runs on the maintenance worker while the store works on its in-memory copy.
    void DuringMaintenance(std::function<void()> action) {
        m_client.GetLog()->AddDevice(
            std::make_shared<LineTrigger>(L"Sqlite: tempdb created ok, recents list imported", std::move(action)));
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_progress;
};

TEST_F(StoreMaintenanceTest, AVacuumWritesTheMaintenanceRecordAnewAndTheStatisticsShowIt) {
    OpenStore().reset();
    const auto oldRecord = FileRows("SELECT GenerationId FROM Version WHERE TableName='MaintenanceTimestamp'");
    ASSERT_EQ(oldRecord, (std::vector<Row>{{"I:" + std::to_string(history_test::kStoreStart)}}));
    auto store = OpenStore();
    Store(*store, ReceivedVoice(m_bob, 2500, 10));
    store->AddItem(SentText(m_bob, L"text", 11));
    At(3600);
    store->StartVacuum();
    WaitForEnds(1);
    EXPECT_EQ(Progress(), (std::vector<std::string>{"1 0 storage_vac", "0 100 "}));
    HistoryStatistics statistics;
    ASSERT_TRUE(store->GetStatistics(statistics));
    EXPECT_EQ(statistics.LastMaintenance, static_cast<std::uint64_t>(history_test::kStoreStart + 3600));
    EXPECT_EQ(statistics.RecordCount, 2u);
    EXPECT_EQ(statistics.TotalDuration, 2500u);
    EXPECT_GT(statistics.LastBackup, 0u);
    const VersionRecord version = foundation::GetProgramVersion();
    EXPECT_EQ(FileRows("SELECT TableName, GenerationId FROM Version WHERE TableName LIKE 'Maint%' ORDER BY 1"),
              (std::vector<Row>{{"T:Maintenance", "I:" + std::to_string(version.at(0) * 1000 + version.at(1))},
                                {"T:MaintenanceTimestamp", "I:" + std::to_string(history_test::kStoreStart + 3600)}}));
    EXPECT_EQ(m_reloads, 0);
}

// Meanwhile the store serves every call from its in-memory copy: a text added then is in the file afterwards, a
// second start does nothing and the statistics wait for the end.
TEST_F(StoreMaintenanceTest, ATextAddedDuringABackupIsInTheFileAfterwards) {
    auto store = OpenStore();
    const auto before = SentText(m_bob, L"before", 1);
    store->AddItem(before);
    const auto during = SentText(m_carol, L"during", 2);
    bool statisticsDuring = true;
    DuringMaintenance([&] {
        store->AddItem(during);
        HistoryStatistics statistics;
        statisticsDuring = store->GetStatistics(statistics);
        store->StartVacuum();
    });
    store->StartBackup();
    WaitForEnds(1);
    EXPECT_EQ(Progress(), (std::vector<std::string>{"1 0 storage_bak", "0 100 "}));
    EXPECT_FALSE(statisticsDuring);
    EXPECT_EQ(store->FindItem(during->GetHistoryId()), during);
    EXPECT_EQ(FileColumn("SELECT Message FROM Entries ORDER BY Timestamp"),
              (std::vector<std::string>{"T:before", "T:during"}));
    store.reset();
    EXPECT_EQ(Progress().size(), 2u);
    sqlite3* backup = nullptr;
    ASSERT_EQ(sqlite3_open_v2(BackupFile().c_str(), &backup, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    EXPECT_EQ(history_test::Rows(backup, "SELECT Message FROM Entries"), (std::vector<Row>{{"T:before"}}));
    sqlite3_close(backup);
    EXPECT_EQ(test::FileMode(BackupFile()), 0600u);
}

// A restore brings back the backup of the last clean open: the history manager is asked to reload, and what was
// added since, also during the restore, is not carried over.
TEST_F(StoreMaintenanceTest, AfterARestoreTheHistoryReloadsWithoutTheAdditions) {
    {
        auto store = OpenStore();
        store->AddItem(SentText(m_bob, L"kept", 1));
    }
    auto store = OpenStore();
    store->AddItem(SentText(m_bob, L"since the open", 2));
    DuringMaintenance([&] { store->AddItem(SentText(m_carol, L"during", 3)); });
    store->StartRestore();
    WaitForEnds(1);
    EXPECT_EQ(Progress(), (std::vector<std::string>{"1 0 storage_rest", "0 100 "}));
    EXPECT_EQ(m_reloads, 1);
    HistoryItemList items;
    store->Search(L"", 0, items, 0);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<CTextHistoryItemBase>(items.front())->GetStoredText(), L"kept");
    store.reset();
    EXPECT_EQ(FileColumn("SELECT Message FROM Entries"), (std::vector<std::string>{"T:kept"}));
}

// A restore replaces the history only with a backup that exists and is sound: one missing would restore an empty
// database, one damaged a damaged one.
TEST_F(StoreMaintenanceTest, ARestoreWithoutASoundBackupKeepsTheHistory) {
    auto store = OpenStore();
    store->AddItem(SentText(m_bob, L"kept", 1));
    std::filesystem::remove(BackupFile());
    HistoryStatistics statistics;
    ASSERT_TRUE(store->GetStatistics(statistics));
    EXPECT_EQ(statistics.LastBackup, 0u);
    store->StartRestore();
    WaitForEnds(1);
    EXPECT_EQ(m_client.Log().Count(L"SQLite has failed to open the backup file"), 1u);
    EXPECT_FALSE(std::filesystem::exists(BackupFile()));

    for (int index = 0; index < 300; ++index) {
        store->AddItem(SentText(m_carol, L"more", 10 + index));
    }
    store->StartBackup();
    WaitForEnds(2);
    store->Housekeep();
    const std::string bytes = test::ReadFileBytes(BackupFile());
    test::WriteFileBytes(BackupFile(), bytes.substr(0, kPageSize) + std::string(bytes.size() - kPageSize, '\0'));
    store->StartRestore();
    WaitForEnds(3);
    EXPECT_EQ(m_client.Log().Count(L"the backup fails its integrity check"), 1u);
    EXPECT_EQ(store->CheckIntegrity(), L"ok");
    EXPECT_TRUE(store->HasMessages(m_bob));
    EXPECT_EQ(FileColumn("SELECT COUNT(1) FROM Entries"), (std::vector<std::string>{"I:301"}));
}

// With exclusive access, as the program starts by default, the store holds its file alone and every maintenance
// still works on it.
TEST_F(StoreMaintenanceTest, InExclusiveModeTheStoreHoldsItsFileAloneAndMaintainsIt) {
    m_settings->SetContactHistoryExclusiveDbAccess(true);
    auto store = OpenStore();
    EXPECT_EQ(m_client.Log().Count(L"LM=exclusive"), 1u);
    store->AddItem(SentText(m_bob, L"first", 1));
    EXPECT_FALSE(history::IsDatabaseAccessible(&m_client, HistoryFolder(), L"alice"));
    store->StartBackup();
    WaitForEnds(1);
    store->AddItem(SentText(m_bob, L"second", 2));
    store->StartVacuum();
    WaitForEnds(2);
    store->StartRestore();
    WaitForEnds(3);
    EXPECT_EQ(m_reloads, 1);
    EXPECT_EQ(store->CheckIntegrity(), L"ok");
    store.reset();
    EXPECT_EQ(Failures(), 0u);
    m_settings->SetContactHistoryExclusiveDbAccess(false);
    EXPECT_EQ(FileColumn("SELECT Message FROM Entries"), (std::vector<std::string>{"T:first"}));
}

}  // namespace
