#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "foundation/CUserSettingsWin32.h"
#include "history/CHistoryManager.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTree.h"
#include "tests/app/LockedHistoryFile.h"
#include "tests/support/VirtualTime.h"
#include "tests/ui/shell/MainFrameFixture.h"
#include "ui/dialogs/storage/StorageFailureText.h"

namespace test {
namespace {

using namespace plat;
namespace failure = dialogs::storage_failure;

// alice signs in while another connection of the test holds her history database in exclusive mode, as another
// program would hold it: the history worker's question comes to the main window, whose dialog the test answers.
class MainFrameStorageFailureTest : public MainFrameFixture {
protected:
    // The question's dialog over the main window.
    HWND SignInWithLockedHistory() {
        const std::string servers = StartService();
        StoreAccount(servers, L"alice", "a");
        m_locked.emplace(StoredSettings(servers)->GetSettingsFolder(), "alice");
        EXPECT_TRUE(Start(servers));
        EXPECT_TRUE(SignInByItself());
        const HWND dialog = OwnedDialog();
        EXPECT_EQ(GetWindowText(dialog), L"Unable to access local history database");
        return dialog;
    }
    bool HistoryLoaded() {
        const auto manager = Frame().GetHistoryManager();
        return manager && !manager->IsLoading() && manager->GetStorage() != nullptr;
    }
    // The frame goes on: no Exit came.
    void ExpectRunning() {
        ASSERT_TRUE(RunFor(*m_clock, 3000));
        EXPECT_FALSE(m_ended->load());
        EXPECT_TRUE(IsWindow(Window()));
    }

    std::optional<LockedHistoryFile> m_locked;
};

TEST_F(MainFrameStorageFailureTest, RetryAfterTheLockIsReleasedOpensTheHistory) {
    const HWND dialog = SignInWithLockedHistory();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(HistoryLoaded());
    m_locked->Release();
    PostMessage(GetDlgItem(dialog, failure::kIgnoreOrRetry), BM_CLICK, 0, 0);
    ASSERT_TRUE(RunUntil(
        *m_clock, [&] { return !IsWindow(dialog) && HistoryLoaded(); }, 10000));
    EXPECT_EQ(m_locked->TemporaryDatabases(), 0u);
    EXPECT_FALSE(m_locked->Untouched()) << "the history is kept in alice's own file";
    ExpectRunning();
    RequestExit();
    EXPECT_TRUE(RunUntilEnded(60000));
}

TEST_F(MainFrameStorageFailureTest, ResetGivesTheSessionATemporaryHistoryAndLeavesTheLockedFile) {
    const HWND dialog = SignInWithLockedHistory();
    ASSERT_TRUE(dialog);
    PostMessage(GetDlgItem(dialog, failure::kReset), BM_CLICK, 0, 0);
    ASSERT_TRUE(RunUntil(
        *m_clock, [&] { return !IsWindow(dialog) && HistoryLoaded(); }, 10000));
    EXPECT_EQ(m_locked->TemporaryDatabases(), 1u);
    EXPECT_TRUE(m_locked->Untouched());
    ExpectRunning();
    RequestExit();
    EXPECT_TRUE(RunUntilEnded(60000));
}

TEST_F(MainFrameStorageFailureTest, CancelEndsTheProgramWithoutTouchingAFile) {
    const HWND dialog = SignInWithLockedHistory();
    ASSERT_TRUE(dialog);
    PostMessage(GetDlgItem(dialog, failure::kCancel), BM_CLICK, 0, 0);
    ASSERT_TRUE(RunUntilEnded(60000));
    EXPECT_EQ(m_locked->TemporaryDatabases(), 0u);
    EXPECT_TRUE(m_locked->Untouched());
}

// The sign-out's end releases the history manager, which withdraws its question first: the dialog closes without an
// answer, the worker ends touching no file, and the program goes on.
TEST_F(MainFrameStorageFailureTest, ASignOutWhileTheQuestionIsOpenClosesItsDialogWithoutExit) {
    const HWND dialog = SignInWithLockedHistory();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(Frame().SignOut());
    ASSERT_TRUE(RunUntil(
        *m_clock, [&] { return Frame().GetSessionState() == SessionState::SignedOut; }, 60000));
    EXPECT_TRUE(RunUntil(
        *m_clock, [&] { return !IsWindow(dialog); }, 1000));
    EXPECT_FALSE(Frame().GetHistoryManager());
    EXPECT_EQ(m_locked->TemporaryDatabases(), 0u);
    EXPECT_TRUE(m_locked->Untouched());
    ExpectRunning();
    EXPECT_EQ(GetForegroundWindow(), Window());
    RequestExit();
    EXPECT_TRUE(RunUntilEnded(60000));
}

TEST_F(MainFrameStorageFailureTest, TheProgramsExitWhileTheQuestionIsOpenWithdrawsIt) {
    const HWND dialog = SignInWithLockedHistory();
    ASSERT_TRUE(dialog);
    RequestExit();
    ASSERT_TRUE(RunUntilEnded(60000));
    EXPECT_EQ(m_locked->TemporaryDatabases(), 0u);
    EXPECT_TRUE(m_locked->Untouched());
}

}  // namespace
}  // namespace test
