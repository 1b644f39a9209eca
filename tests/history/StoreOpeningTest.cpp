/*
 * Tests what a history store does when it opens: on a first start, with history off, in a folder
 * open to others, and with a file that is locked, damaged, empty or left by a killed process. Most
 * tests fill the database through StoreTexts, which closes its stores again, then spoil the file
 * or its backup and open a new store. The answer to the storage failure question is scripted
 * through the recording client. Results are checked from three sides: the store's own answers, the
 * files on disk, and the actions and log lines reported on the way.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "history/CAudioInHistoryItem.h"
#include "history/CTextMessageHistoryItem.h"
#include "history/DatabaseProbe.h"
#include "history/RecoveryLadder.h"
#include "tests/history/ForkedChild.h"
#include "tests/history/StoreFixture.h"
#include "tests/support/FileBytes.h"

namespace {

using history_test::ForkedChild;
using history_test::Row;

// Size of a database page in these tests. The first page holds SQLite's header and the root of the
// schema table, so damage that spares it leaves a file still recognised as a database.
constexpr int kStoreOpeningPageSize = 4096;

// The names in the history folder that begin with `prefix`.
std::vector<std::string> NamesStartingWith(const std::filesystem::path& folder, const std::string& prefix) {
    std::vector<std::string> names;
    for (const std::string& name : test::FolderEntries(folder)) {
        // Searching backwards from position 0 can match only at the start of the name, so this is
        // a prefix test.
        if (name.rfind(prefix, 0) == 0) {
            names.push_back(name);
        }
    }
    return names;
}

// Another process holding the database file in exclusive locking mode until the test tells it to let go: it
// answers "holding" once it holds the lock and "released" once it has closed the file.
int HoldExclusively(const std::string& path, int fromTest, int toTest) {
    sqlite3* connection = nullptr;
    if (sqlite3_open_v2(path.c_str(), &connection, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_exec(connection, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;", nullptr, nullptr,
                     nullptr) != SQLITE_OK) {
        return 1;
    }
    ForkedChild::Send(toTest, "holding");
    // Blocks until the test writes a line; its content does not matter.
    ForkedChild::Receive(fromTest);
    sqlite3_close(connection);
    ForkedChild::Send(toTest, "released");
    // Keeps the process alive after the release until a second line arrives, so the exit code is
    // given only when the test has finished with it.
    ForkedChild::Receive(fromTest);
    return 0;
}

class StoreOpeningTest : public history_test::StoreFixture {
protected:
    // A history of `count` texts with bob, stored in one session and opened in a second, so that the backup holds
    // them all.
    std::vector<std::string> StoreTexts(int count) {
        std::vector<std::string> ids;
        {
            auto store = OpenStore();
            for (int index = 0; index < count; ++index) {
                // The index is also the time in seconds, so the texts have distinct, rising
                // timestamps: with a count of 5 the newest stands at second 4.
                auto text = SentText(m_bob, L"text number " + std::to_wstring(index), index);
                store->AddItem(text);
                ids.push_back(text->GetHistoryId());
            }
        }
        OpenStore().reset();
        // Leaves the actions of these two sessions out of TrackedActions, which then begins with
        // the store under test.
        MarkJournal();
        return ids;
    }

    // Not loaded yet, so a test can install its answer to the failure question before Load asks
    // it. Reload requests are ignored.
    std::unique_ptr<CHistoryItemsStorgeSqlite> NewStore() {
        return std::make_unique<CHistoryItemsStorgeSqlite>(&m_client, L"alice", HistoryFolder(), [] {});
    }

    // Asks the store, not the file, so it also counts items that are held in memory only. Compare
    // with FileColumn, which reads what is on disk.
    std::size_t StoredCount(CHistoryItemsStorgeSqlite& store) {
        HistoryItemList items;
        store.Search(L"", 0, items, 0);
        return items.size();
    }
};

TEST_F(StoreOpeningTest, AFirstStartMakesThePrivateDatabaseWithItsSchemaAndItsBackup) {
    auto store = OpenStore();
    EXPECT_EQ(TrackedActions(), (std::vector<std::string>{"CheckedInitialize"}));
    EXPECT_EQ(m_client.Calls("ShowStorageFailure"), 0u);
    // A voice item, because only audio has a payload file whose mode can be checked below.
    const auto voice = ReceivedVoice(m_bob, 3000, 10);
    Store(*store, voice);

    EXPECT_EQ(test::FileMode(HistoryFolder()), 0700u);
    EXPECT_EQ(test::FileMode(PayloadFolder()), 0700u);
    // SQLite keeps the -wal and -shm files while the database is in use and normally removes them
    // with the last connection, so the modes are checked while the store is open.
    for (const auto& file : {DatabaseFile(), BackupFile(), HistoryFolder() / "alice_db-wal",
                             HistoryFolder() / "alice_db-shm", PayloadFolder() / (voice->GetHistoryId() + ".aud")}) {
        EXPECT_EQ(test::FileMode(file), 0600u) << file;
    }
    EXPECT_EQ(FileColumn("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"),
              (std::vector<std::string>{"T:AdditionalRecipients", "T:AnsweredTimestamps", "T:Entries", "T:Recents",
                                        "T:Storage", "T:Version"}));
    // Write-ahead logging is recorded in the file itself, so this separate connection sees the
    // mode the store chose.
    EXPECT_EQ(FileColumn("PRAGMA journal_mode"), (std::vector<std::string>{"T:wal"}));
    EXPECT_EQ(m_client.Log().Count(L"Db config: JM=wal, SM=3, LM=normal"), 1u);

    sqlite3* backup = nullptr;
    ASSERT_EQ(sqlite3_open_v2(BackupFile().c_str(), &backup, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    EXPECT_EQ(history_test::Rows(backup, "SELECT TableName, GenerationId FROM Version ORDER BY TableName"),
              (std::vector<Row>{{"T:AdditionalRecipients", "I:1"}, {"T:Entries", "I:2"}, {"T:Recents", "I:1"}}));
    // The backup uses a rollback journal, unlike the live file, and so is complete as a single
    // file without a -wal beside it.
    EXPECT_EQ(history_test::Rows(backup, "PRAGMA journal_mode"), (std::vector<Row>{{"T:delete"}}));
    sqlite3_close(backup);
    EXPECT_EQ(Failures(), 0u);
}

// The file database never leaves the folder the store opened, even when the folder's path changes meanwhile.
TEST_F(StoreOpeningTest, TheStoreKeepsToTheFolderItOpenedWhenItsPathIsTaken) {
    auto store = OpenStore();
    // The old path now leads to a new, empty folder. A store that looked its files up by path
    // again would create some there, which the check below would find.
    std::filesystem::rename(HistoryFolder(), m_root / "Moved");
    std::filesystem::create_directory(HistoryFolder());
    const auto text = SentText(m_bob, L"after the move", 5);
    store->AddItem(text);
    // Closed before the folders are examined, so that files written on closing count too.
    store.reset();
    EXPECT_TRUE(test::FolderEntries(HistoryFolder()).empty());
    sqlite3* moved = nullptr;
    ASSERT_EQ(sqlite3_open_v2((m_root / "Moved" / "alice_db").c_str(), &moved, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    EXPECT_EQ(history_test::Rows(moved, "SELECT Message FROM Entries"), (std::vector<Row>{{"T:after the move"}}));
    sqlite3_close(moved);
}

TEST_F(StoreOpeningTest, AHistoryFolderOthersMayUseIsRefusedAndTheHistoryKeptInMemory) {
    // The folder exists with extra permissions before the store first sees it. The store has to
    // refuse it, not tighten it and carry on.
    std::filesystem::create_directories(HistoryFolder());
    std::filesystem::permissions(
        HistoryFolder(),
        std::filesystem::perms::group_read | std::filesystem::perms::group_exec | std::filesystem::perms::others_read,
        std::filesystem::perm_options::add);
    m_client.On("ShowStorageFailure", [](const std::wstring&, int) { return 0; });
    auto store = OpenStore();
    EXPECT_EQ(m_client.Log().Count(L"is missing or not this user's alone"), 1u);
    EXPECT_EQ(std::get<1>(m_client.LastArgs<std::wstring, int>("ShowStorageFailure")), SQLITE_NOTADB);
    // A voice item shows that the payload stays out of the refused folder as well: the folder must
    // still be empty afterwards.
    const auto voice = ReceivedVoice(m_bob, 2000, 1);
    Store(*store, voice);
    EXPECT_EQ(store->FindItem(voice->GetHistoryId()), voice);
    EXPECT_TRUE(store->HasMessages(m_bob));
    EXPECT_TRUE(test::FolderEntries(HistoryFolder()).empty());
    EXPECT_EQ(TrackedActions().back(), "LocalStorageCheckedInitializeFailure");
}

// With history off the store works on an in-memory copy of the recents: no payload file, no journal mode, no
// synchronous mode and no trim touch the file, and newer recents go to the file when the store closes.
TEST_F(StoreOpeningTest, WithHistoryOffTheStoreRunsOnACopyOfTheRecents) {
    std::string bobVoice;
    {
        auto store = OpenStore();
        // 120 voice items of one minute each make two hours of audio, spread over two hours. Both
        // exceed the limit of one hour set below, so a trim of the file would show in its row
        // count.
        for (int minute = 0; minute < 120; ++minute) {
            const auto voice = ReceivedVoice(m_bob, 60000, minute * 60);
            Store(*store, voice);
            bobVoice = voice->GetHistoryId();
        }
        store->AddItem(SentText(m_carol, L"to carol", 8000));
    }
    m_settings->SetEnableHistory(false);
    m_settings->SetContactHistoryDurationHrs(1);
    auto store = OpenStore();
    EXPECT_TRUE(store->IsHistoryDisabled());
    EXPECT_EQ(m_client.Log().Count(L"Sqlite: history disabled, switching to tempdb"), 1u);
    // The one line comes from the first session; the store with history off adds none.
    EXPECT_EQ(m_client.Log().Count(L"Db config:"), 1u);
    RecentsMap recents;
    store->GetRecents(recents);
    // One recent each for bob and carol. The copy holds just these two items, while the file keeps
    // all 121: 120 voice items and one text.
    EXPECT_EQ(recents.size(), 2u);
    EXPECT_EQ(StoredCount(*store), 2u);
    EXPECT_EQ(FileColumn("SELECT COUNT(1) FROM Entries"), (std::vector<std::string>{"I:121"}));

    const auto voice = ReceivedVoice(m_carol, 4000, 9000);
    Store(*store, voice);
    EXPECT_FALSE(HasPayloadFile(voice->GetHistoryId()));
    // The new item gets no payload file, and the payload files from the earlier session are left
    // alone.
    EXPECT_TRUE(HasPayloadFile(bobVoice));
    HistoryStatistics statistics;
    EXPECT_TRUE(store->GetStatistics(statistics));
    // The two copied items and the new voice item.
    EXPECT_EQ(statistics.RecordCount, 3u);
    store->StartVacuum();
    EXPECT_EQ(m_client.Calls("OnStorageMaintenanceProgress"), 0u);
    store.reset();
    // Closing adds the new voice item to the 121 rows. The two that were copied from the file are
    // not written a second time.
    EXPECT_EQ(FileColumn("SELECT COUNT(1) FROM Entries"), (std::vector<std::string>{"I:122"}));
    EXPECT_EQ(FileColumn("SELECT COUNT(1) FROM Entries WHERE HistoryId='" + voice->GetHistoryId() + "'"),
              (std::vector<std::string>{"I:1"}));
}

TEST_F(StoreOpeningTest, WithHistoryOffANewFileKeepsItsRollbackJournal) {
    m_settings->SetEnableHistory(false);
    OpenStore().reset();
    EXPECT_EQ(m_client.Log().Count(L"Db config:"), 0u);
    // Bytes 18 and 19 of an SQLite file are its write and read versions: 1 stands for a rollback
    // journal, 2 for write-ahead logging. Reading them directly avoids opening the file.
    const std::string header = test::ReadFileBytes(DatabaseFile()).substr(18, 2);
    EXPECT_EQ(header, std::string("\x01\x01", 2));
    EXPECT_EQ(TrackedActions(), (std::vector<std::string>{"CheckedInitialize"}));
}

// One answer to the locked question: its name in the test's title, the code returned to the store,
// and the exact actions expected after StoreTexts, in order.
struct LockedCase {
    const char* name;
    int answer;
    std::vector<std::string> tracked;
};

// GoogleTest finds this overload by the argument's type and prints the name instead of the raw
// bytes of the struct.
void PrintTo(const LockedCase& locked, std::ostream* out) {
    *out << locked.name;
}

class LockedStoreTest : public StoreOpeningTest, public ::testing::WithParamInterface<LockedCase> {};

// While another process holds the file exclusively the user is asked with code 5, and the store can tell when the
// file comes free; Ignore opens again once it has, Reset goes on in a temporary file that the store removes when
// it closes, Cancel does nothing further. The locked file itself is never written.
TEST_P(LockedStoreTest, ALockedFileLeadsToTheLockedQuestionAndNeverToTheBackup) {
    const auto ids = StoreTexts(3);
    // Forked after StoreTexts has closed its stores, because an SQLite connection must not be
    // carried across a fork.
    ForkedChild holder(
        [this](int fromTest, int toTest) { return HoldExclusively(DatabaseFile().string(), fromTest, toTest); });
    // Without this wait the store could open the file before the child has locked it.
    ASSERT_EQ(holder.ReadLine(), "holding");
    const std::string lockedBytes = test::ReadFileBytes(DatabaseFile());
    auto store = NewStore();
    // Runs inside Load. For Ignore the child lets go of the file before the answer is returned, so
    // the store's next attempt finds it free; for the other answers the file stays locked until
    // the store has closed.
    m_client.On("ShowStorageFailure", [&](const std::wstring&, int code) {
        EXPECT_EQ(code, 5);
        EXPECT_FALSE(history::IsDatabaseAccessible(&m_client, HistoryFolder(), L"alice"));
        if (GetParam().answer == 2) {
            holder.WriteLine("release");
            EXPECT_EQ(holder.ReadLine(), "released");
            EXPECT_TRUE(history::IsDatabaseAccessible(&m_client, HistoryFolder(), L"alice"));
        }
        return GetParam().answer;
    });
    store->Load(0);
    EXPECT_EQ(m_client.Calls("ShowStorageFailure"), 1u);
    EXPECT_EQ(TrackedActions(), GetParam().tracked);
    EXPECT_EQ(m_client.Log().Count(L"let's try the backup"), 0u);

    const auto text = SentText(m_carol, L"while locked", 100);
    store->AddItem(text);
    EXPECT_EQ(store->FindItem(text->GetHistoryId()), text);
    if (GetParam().answer == 3) {
        // Reset works in a file whose name begins with tdb. The first name found must be the
        // database itself, without the dash of SQLite's side files, and every one of them must be
        // private.
        const auto temporary = NamesStartingWith(HistoryFolder(), "tdb");
        ASSERT_FALSE(temporary.empty());
        EXPECT_EQ(temporary.front().find('-'), std::string::npos);
        for (const std::string& name : temporary) {
            EXPECT_EQ(test::FileMode(HistoryFolder() / name), 0600u) << name;
        }
        // The temporary database starts empty, so it holds the new text and none of the three in
        // the locked file.
        EXPECT_EQ(StoredCount(*store), 1u);
    }
    // After Ignore the store writes to the real file, so its bytes may change; after Reset and
    // Cancel they must not, neither now nor after closing.
    if (GetParam().answer != 2) {
        EXPECT_EQ(test::ReadFileBytes(DatabaseFile()), lockedBytes);
    }
    store.reset();
    EXPECT_TRUE(NamesStartingWith(HistoryFolder(), "tdb").empty());
    if (GetParam().answer != 2) {
        EXPECT_EQ(test::ReadFileBytes(DatabaseFile()), lockedBytes);
        // After Ignore the child has already released the file and waits for its second line; for
        // the other answers it still waits for the first.
        holder.WriteLine("release");
        EXPECT_EQ(holder.ReadLine(), "released");
    }
    holder.WriteLine("end");
    EXPECT_EQ(holder.Wait(), 0);
    const auto reopened = OpenStore();
    for (const std::string& id : ids) {
        EXPECT_NE(reopened->FindItem(id), nullptr);
    }
    // The text reaches the real file only after Ignore. After Reset it went with the temporary
    // file, and after Cancel it was never in the database file.
    EXPECT_EQ(reopened->FindItem(text->GetHistoryId()) != nullptr, GetParam().answer == 2);
}

// The codes differ from those of the damaged question below: Ignore is 2 here and 0 there, Reset 3
// here and 1 there. Cancel is 4 in both.
INSTANTIATE_TEST_SUITE_P(Answers, LockedStoreTest,
                         ::testing::Values(LockedCase{"Ignore", 2, {"CheckedInitialize"}},
                                           LockedCase{"Reset", 3, {"InitNewStorage", "CheckedInitialize"}},
                                           LockedCase{"Cancel", 4, {}}),
                         [](const ::testing::TestParamInfo<LockedCase>& info) { return std::string(info.param.name); });

// A way to spoil a closed database file. A plain function pointer is enough, as the damage needs
// nothing but the path.
struct Damage {
    const char* name;
    void (*apply)(const std::filesystem::path& file);
};

// Keeps the header but loses the later pages: a file of 20 pages is left with 10.
void TruncateToHalf(const std::filesystem::path& file) {
    std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
}

// Keeps the length and the first page, so neither the size nor the header gives the damage away.
// The file must hold at least one page, or the subtraction would wrap around.
void ZeroPagesAfterTheFirst(const std::filesystem::path& file) {
    const std::string bytes = test::ReadFileBytes(file);
    test::WriteFileBytes(
        file, bytes.substr(0, kStoreOpeningPageSize) + std::string(bytes.size() - kStoreOpeningPageSize, '\0'));
}

void PrintTo(const Damage& damage, std::ostream* out) {
    *out << damage.name;
}

const Damage kDamages[] = {{"TruncatedToHalf", &TruncateToHalf}, {"ZeroedPages", &ZeroPagesAfterTheFirst}};

class DamagedStoreTest : public StoreOpeningTest, public ::testing::WithParamInterface<Damage> {};

// With a sound backup the repair needs no question: the store restores by itself and reports each
// step.
TEST_P(DamagedStoreTest, ADamagedFileIsRestoredFromItsBackupWithEveryItem) {
    const auto ids = StoreTexts(300);
    // Makes sure that the texts fill enough pages for both kinds of damage to hit stored data.
    ASSERT_GT(std::filesystem::file_size(DatabaseFile()), 8u * kStoreOpeningPageSize);
    GetParam().apply(DatabaseFile());
    auto store = OpenStore();
    EXPECT_EQ(m_client.Calls("ShowStorageFailure"), 0u);
    EXPECT_EQ(TrackedActions(), (std::vector<std::string>{"LocalStorageFailure", "AutoRestoreFromBackup",
                                                          "DoubleCheckedInitializeAndRestore"}));
    // Two progress reports are expected for the one automatic restore.
    EXPECT_EQ(m_client.Journal({"OnStorageMaintenanceProgress"}).size(), 2u);
    EXPECT_EQ(store->CheckIntegrity(), L"ok");
    EXPECT_EQ(StoredCount(*store), ids.size());
    for (const std::string& id : ids) {
        EXPECT_NE(store->FindItem(id), nullptr);
    }
}

// One answer to the question asked when the backup is damaged too. Unlike LockedCase it names just
// the final action, since the test compares no earlier ones.
struct DamagedAnswer {
    const char* name;
    int answer;
    // The last step reported.
    const char* tracked;
};

void PrintTo(const DamagedAnswer& answer, std::ostream* out) {
    *out << answer.name;
}

class DamagedBackupTest : public StoreOpeningTest,
                          public ::testing::WithParamInterface<std::tuple<Damage, DamagedAnswer>> {};

// With the backup damaged too the damaged file stays as it was (the copy of the backup failed its check before it
// could replace anything) and the user decides: Ignore goes on with it, Reset starts empty, Cancel ends.
TEST_P(DamagedBackupTest, WithTheBackupDamagedTooTheUserDecides) {
    const auto& [damage, answer] = GetParam();
    StoreTexts(300);
    damage.apply(DatabaseFile());
    damage.apply(BackupFile());
    // Taken after the damage, as the reference for both files. The handler compares the database
    // file at the moment of the question, before any answer could change it.
    const std::string damagedBytes = test::ReadFileBytes(DatabaseFile());
    const std::string backupBytes = test::ReadFileBytes(BackupFile());
    m_client.On("ShowStorageFailure", [&](const std::wstring& text, int) {
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(test::ReadFileBytes(DatabaseFile()), damagedBytes);
        return answer.answer;
    });
    auto store = OpenStore();
    EXPECT_EQ(m_client.Calls("ShowStorageFailure"), 1u);
    EXPECT_EQ(test::ReadFileBytes(BackupFile()), backupBytes);
    EXPECT_EQ(m_client.Log().Count(L"SQLite has failed auto-restore from backup"), 1u);
    // The dot in the prefix leaves out the -wal and -shm files. Finding the backup alone shows
    // that the failed restore left no copy behind and that no file was set aside.
    EXPECT_EQ(NamesStartingWith(HistoryFolder(), "alice_db."), (std::vector<std::string>{"alice_db.bak"}));
    EXPECT_EQ(TrackedActions().back(), answer.tracked);
    // Only Ignore goes on with the damaged file, so only there the check fails. After Reset and
    // Cancel the store works on a sound, empty database. The item count is not asked for after
    // Ignore, as it would depend on the damage.
    EXPECT_EQ(store->CheckIntegrity() == L"ok", answer.answer != 0);
    if (answer.answer != 0) {
        EXPECT_EQ(StoredCount(*store), 0u);
    }
}

// GoogleTest expands the suites when the program starts, so this also covers the DamagedStoreTest
// case defined further down.
INSTANTIATE_TEST_SUITE_P(Damages, DamagedStoreTest, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// Two damages and three answers make six cases, named by joining both parts, as in
// ZeroedPagesReset.
INSTANTIATE_TEST_SUITE_P(
    Answers, DamagedBackupTest,
    ::testing::Combine(::testing::ValuesIn(kDamages),
                       ::testing::Values(DamagedAnswer{"Ignore", 0, "LocalStorageCheckedInitializeFailure"},
                                         DamagedAnswer{"Reset", 1, "DoubleCheckedInitializeAndRestore"},
                                         DamagedAnswer{"Cancel", 4, "LocalStorageBackupFailure"})),
    [](const auto& info) { return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name; });

// Where nobody can be asked, the damaged file is kept under a new name, byte for byte, and a new database in its
// place stores the session's items from then on.
TEST_P(DamagedStoreTest, SetAsideTheDamagedFileIsKeptAndANewDatabaseStoresTheItems) {
    StoreTexts(300);
    GetParam().apply(DatabaseFile());
    // The backup is damaged as well, or the store would restore from it without asking.
    GetParam().apply(BackupFile());
    const std::string damagedBytes = test::ReadFileBytes(DatabaseFile());
    m_client.On("ShowStorageFailure", [](const std::wstring&, int) { return RecoveryLadder::kSetAsideDamaged; });
    const auto voice = ReceivedVoice(m_bob, 1000, 5);
    {
        auto store = OpenStore();
        EXPECT_EQ(store->CheckIntegrity(), L"ok");
        EXPECT_EQ(StoredCount(*store), 0u);
        Store(*store, voice);
    }
    // The new name starts with the old one, so the prefix finds it whatever follows. There must be
    // exactly one, with the bytes read before the store opened.
    const std::vector<std::string> kept = NamesStartingWith(HistoryFolder(), "alice_db.damaged");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(test::ReadFileBytes(HistoryFolder() / kept[0]), damagedBytes);
    EXPECT_EQ(m_client.Log().Count(L"The damaged db file is kept as"), 1u);
    EXPECT_EQ(TrackedActions().back(), "DoubleCheckedInitializeAndRestore");
    // A second session reads the voice item back, which shows that the new database is a real file
    // and not one in memory.
    auto store = OpenStore();
    EXPECT_NE(store->FindItem(voice->GetHistoryId()), nullptr);
}

// A file cut to nothing opens as a new empty database; with a backup beside it, it is restored from the backup,
// which stays as it was.
TEST_F(StoreOpeningTest, AFileTruncatedToNothingIsRestoredFromItsBackupAndTheBackupKept) {
    const auto ids = StoreTexts(20);
    std::filesystem::resize_file(DatabaseFile(), 0);
    // A leftover write-ahead log could bring pages back into the emptied file. Removing a file
    // that does not exist is no error.
    std::filesystem::remove(HistoryFolder() / "alice_db-wal");
    const std::string backupBytes = test::ReadFileBytes(BackupFile());
    auto store = OpenStore();
    EXPECT_EQ(m_client.Calls("ShowStorageFailure"), 0u);
    EXPECT_EQ(TrackedActions(), (std::vector<std::string>{"LocalStorageFailure", "AutoRestoreFromBackup",
                                                          "DoubleCheckedInitializeAndRestore"}));
    EXPECT_EQ(StoredCount(*store), ids.size());
    store.reset();
    EXPECT_EQ(test::ReadFileBytes(BackupFile()), backupBytes);
    // A second opening shows that the restored items are in the file itself, not just in the first
    // store's memory.
    store = OpenStore();
    EXPECT_EQ(StoredCount(*store), ids.size());
}

// A database that holds fewer items than its backup and nothing newer does not replace it; once it holds a newer
// item, it does.
TEST_F(StoreOpeningTest, TheBackupIsReplacedOnlyByADatabaseWithEveryItemOrANewerOne) {
    // The texts stand at seconds 0 to 4. The next block deletes those at 3 and 4, which leaves
    // three items in the file while the backup still has five, the newest at second 4.
    const auto ids = StoreTexts(5);
    {
        auto store = OpenStore();
        HistoryItemList gone{store->FindItem(ids[3]), store->FindItem(ids[4])};
        ASSERT_TRUE(store->DeleteItems(gone));
    }
    const std::string backupBytes = test::ReadFileBytes(BackupFile());
    {
        auto store = OpenStore();
        EXPECT_EQ(StoredCount(*store), 3u);
        // Stored at second 2, this text raises the count to four but is still older than the
        // backup's newest.
        store->AddItem(SentText(m_bob, L"older than the backup's newest", 2));
    }
    EXPECT_EQ(test::ReadFileBytes(BackupFile()), backupBytes);
    // One skip so far: the opening before the deletion still had all five items, the one after it
    // had three.
    EXPECT_EQ(m_client.Log().Count(L"Initial backup skipped"), 1u);
    {
        auto store = OpenStore();
        store->AddItem(SentText(m_bob, L"newer", 100));
    }
    // The backup is made on opening, so the text at second 100, added in the session before, can
    // count only now. The file holds five items again: three left over, the older text and the
    // newer one.
    OpenStore().reset();
    sqlite3* backup = nullptr;
    ASSERT_EQ(sqlite3_open_v2(BackupFile().c_str(), &backup, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    EXPECT_EQ(history_test::Rows(backup, "SELECT COUNT(*) FROM Entries"), (std::vector<Row>{{"I:5"}}));
    sqlite3_close(backup);
}

// A Reset that cannot delete the damaged file leaves a working store all the same: an in-memory database with the
// schema, no payload file, the failure logged and reported.
TEST_F(StoreOpeningTest, AFailedResetLeavesAWorkingInMemoryStore) {
    StoreTexts(300);
    ZeroPagesAfterTheFirst(DatabaseFile());
    ZeroPagesAfterTheFirst(BackupFile());
    // A folder that is not empty cannot be deleted like a file, so the Reset fails on the -wal
    // name. StoreTexts has closed its stores, so no file of that name is expected in the way.
    std::filesystem::create_directories(HistoryFolder() / "alice_db-wal" / "in the way");
    // Answer 1 is the Reset of the damaged question.
    m_client.On("ShowStorageFailure", [](const std::wstring&, int) { return 1; });
    auto store = OpenStore();
    EXPECT_EQ(m_client.Log().Count(L"SQLite can't delete db file"), 1u);
    EXPECT_EQ(m_client.Log().Count(L"kept in memory only"), 1u);
    EXPECT_EQ(TrackedActions().back(), "LocalStorageCheckedInitializeFailure");
    const auto voice = ReceivedVoice(m_bob, 1000, 5);
    Store(*store, voice);
    EXPECT_EQ(store->FindItem(voice->GetHistoryId()), voice);
    EXPECT_EQ(StoredCount(*store), 1u);
    EXPECT_FALSE(HasPayloadFile(voice->GetHistoryId()));
    EXPECT_EQ(store->CheckIntegrity(), L"ok");
    // Opening may already have reported progress for the attempted restore, so the count is
    // compared with its value here, not with 0. A backup of the in-memory store must add nothing
    // to it.
    const std::size_t progress = m_client.Calls("OnStorageMaintenanceProgress");
    store->StartBackup();
    EXPECT_EQ(m_client.Calls("OnStorageMaintenanceProgress"), progress);
}

// A child adds texts through its own store and reports each once AddItem returned; killed in the middle, it loses
// none of them and leaves a sound file.
TEST_F(StoreOpeningTest, AProcessKilledWhileWritingLosesNoReportedItem) {
    // Creates the database before the fork and closes it, so that the child opens an existing file
    // through a connection of its own.
    OpenStore().reset();
    ForkedChild writer([this](int, int toTest) {
        auto store = OpenStore();
        // Runs until the process is killed. An id is sent only after AddItem has returned, so each
        // id the test reads stands for an item the store had accepted.
        for (int index = 0;; ++index) {
            auto text = SentText(m_bob, L"text " + std::to_wstring(index), index);
            store->AddItem(text);
            ForkedChild::Send(toTest, text->GetHistoryId());
        }
        return 0;
    });
    std::vector<std::string> reported;
    for (int index = 0; index < 200; ++index) {
        reported.push_back(writer.ReadLine());
        // An empty line would mean that the child stopped early, and the test ends here instead of
        // checking ids that were never sent.
        ASSERT_FALSE(reported.back().empty());
    }
    writer.Kill();
    // A killed child has no exit code, and Wait answers -1 for it; a child that returns normally
    // gives its own value, such as 0 in the locked test.
    EXPECT_EQ(writer.Wait(), -1);
    auto store = OpenStore();
    EXPECT_EQ(store->CheckIntegrity(), L"ok");
    for (const std::string& id : reported) {
        EXPECT_NE(store->FindItem(id), nullptr) << id;
    }
    // The ordinary opening was enough: had the store fallen back on the backup, the last action
    // would be a different one.
    EXPECT_EQ(TrackedActions().back(), "CheckedInitialize");
}

}  // namespace
