/*
 * Covers a sign-in whose history database cannot be used, because another connection holds it or
 * because it is no database. With windows attached, the history hands them a StorageQuestion,
 * which stays open until it is answered or withdrawn by a new logon or the controller's end.
 * Without windows it decides alone: a locked file is left as it is and a temporary database serves
 * the session, while a damaged file is kept aside and replaced. The bad file has to be in place
 * before the sign-in, which is what opens the history.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/controller/ClientViews.h"
#include "foundation/CUserSettingsWin32.h"
#include "history/StorageQuestion.h"
#include "tests/app/LockedHistoryFile.h"
#include "tests/app/ServiceControllerFixture.h"
#include "tests/support/FileBytes.h"
#include "tests/support/VirtualTime.h"

namespace test {
namespace {

// Windows that keep the history's question and never answer it, as a dialog the user leaves open.
class UnansweringViews : public controller::ClientViews {
public:
    // Returning true tells the caller that the windows have taken the question. The mutex is there
    // because the question can arrive on another thread than the one the test reads it from.
    bool AskStorageFailure(const std::shared_ptr<history::StorageQuestion>& question) override {
        std::lock_guard lock(m_mutex);
        m_question = question;
        return true;
    }
    std::shared_ptr<history::StorageQuestion> Question() {
        std::lock_guard lock(m_mutex);
        return m_question;
    }

private:
    std::mutex m_mutex;
    std::shared_ptr<history::StorageQuestion> m_question;
};

// alice's history database held by another connection in exclusive mode, as another program would hold it.
class ControllerStorageQuestionTest : public ServiceControllerFixture {
protected:
    void SetUp() override { m_locked.emplace(m_controller->GetSettings()->GetSettingsFolder(), "alice"); }
    void TearDown() override {
        // The controller goes first: it still points to m_views, which is destroyed before the
        // base fixture, and its history should close while the file is still locked. A test may
        // have released it already, so a second release must do no harm.
        ReleaseController();
        m_locked.reset();
    }

    // Signs alice in with windows that leave the history's question open; the question.
    std::shared_ptr<history::StorageQuestion> SignInUnanswered() {
        // The views are set before the sign-in; without them the history would decide alone and
        // ask nothing. On a timeout the result is null, so callers assert it.
        m_controller->SetViews(&m_views);
        EXPECT_TRUE(SignInAs(L"alice", "a"));
        EXPECT_TRUE(RunUntilState([&] { return m_views.Question() != nullptr; }));
        return m_views.Question();
    }

    UnansweringViews m_views;
    std::optional<LockedHistoryFile> m_locked;
};

TEST_F(ControllerStorageQuestionTest, WithoutWindowsALockedHistoryGoesToATemporaryDatabaseForTheSession) {
    ASSERT_TRUE(SignInAs(L"alice", "a"));
    ASSERT_TRUE(RunUntilState([&] { return Logged(L"no window to ask") > 0; }));
    EXPECT_EQ(Logged(L"this session's history goes to a temporary database"), 1u);
    EXPECT_EQ(m_locked->TemporaryDatabases(), 1u);
    EXPECT_TRUE(m_locked->Untouched());
}

TEST_F(ControllerStorageQuestionTest, AQuestionOpenAtTheExitIsWithdrawnAndTouchesNoFile) {
    const auto question = SignInUnanswered();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->Kind(), 5);
    // The probe looks at the database anew at each call: false while the lock is held, true after
    // the release.
    EXPECT_FALSE(question->GetProbe()()) << "still locked";
    m_locked->Release();
    EXPECT_TRUE(question->GetProbe()()) << "the probe checks the database the question is about";
    // A database that has become free does not close the question; only an answer or a withdrawal
    // does.
    EXPECT_FALSE(question->IsWithdrawn());
    ReleaseController();
    EXPECT_TRUE(question->IsWithdrawn());
    // Nobody answered, so Wait gives the withdrawn answer instead of blocking whoever waits for
    // the user.
    EXPECT_EQ(question->Wait(), history::StorageQuestion::kWithdrawnAnswer);
    EXPECT_EQ(m_locked->TemporaryDatabases(), 0u);
    EXPECT_TRUE(m_locked->Untouched());
}

TEST_F(ControllerStorageQuestionTest, ANewLogonWithdrawsThePreviousHistorysQuestion) {
    const auto first = SignInUnanswered();
    ASSERT_TRUE(first);
    ASSERT_TRUE(OnLayer([&] { m_controller->SignOut(); }));
    ASSERT_TRUE(RunUntilState([&] { return State() == SessionState::SignedOut; }));
    ASSERT_TRUE(SignInAs(L"alice", "a"));
    // The file is still locked, so the second logon asks again. The views keep only the latest
    // question, hence the comparison with the first.
    ASSERT_TRUE(RunUntilState([&] { return m_views.Question() != first; }));
    EXPECT_TRUE(first->IsWithdrawn());
    EXPECT_FALSE(m_views.Question()->IsWithdrawn());
}

// Without windows a history file that is no database at all is kept aside, untouched, and a new database holds the
// session's history: nothing headless would ever answer a question, and a store in memory would lose the session.
class ControllerDamagedHistoryTest : public ServiceControllerFixture {};

TEST_F(ControllerDamagedHistoryTest, WithoutWindowsADamagedHistoryIsKeptAsideAndANewDatabaseUsed) {
    const std::filesystem::path folder = m_controller->GetSettings()->GetSettingsFolder();
    // 8192 bytes of 'x' have no SQLite header, so the file is refused as a database, not merely
    // found empty.
    const std::string damaged(8192, 'x');
    WriteFileBytes(folder / "alice_db", damaged);
    ASSERT_TRUE(SignInAs(L"alice", "a"));
    ASSERT_TRUE(RunUntilState([&] { return Logged(L"no window to ask") > 0; }));
    EXPECT_EQ(Logged(L"the damaged file is kept aside and a new database is used"), 1u);
    ASSERT_TRUE(RunUntilState([&] { return Logged(L"The damaged db file is kept as") > 0; }));
    std::vector<std::filesystem::path> kept;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // The kept file's name is matched by its prefix only, so the test does not depend on what
        // follows it.
        if (entry.path().filename().string().starts_with("alice_db.damaged")) {
            kept.push_back(entry.path());
        }
    }
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadFileBytes(kept[0]), damaged);
    // The controller is released first, so that its own connection is closed before the file is
    // opened here.
    ReleaseController();
    sqlite3* database = nullptr;
    // Read-only mode creates no file, so a missing database fails here. SQLite reads the content
    // only with the first statement, so it is the query that proves a real database with an
    // Entries table.
    ASSERT_EQ(sqlite3_open_v2((folder / "alice_db").c_str(), &database, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(database, "SELECT COUNT(*) FROM Entries", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(database);
}

}  // namespace
}  // namespace test
