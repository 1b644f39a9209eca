#include <gtest/gtest.h>

#include "platform/ui/Window.h"
#include "tests/app/LockedHistoryFile.h"
#include "tests/program/ProgramOnDisplay.h"
#include "ui/dialogs/storage/StorageFailureText.h"

namespace test {
namespace {

namespace failure = dialogs::storage_failure;

constexpr const char* kFailureTitle = "Unable to access local history database";

using StorageFailureOnDisplayTest = ProgramOnDisplayTest;

// Alice signs in on a display while another connection of the test holds her history database in exclusive mode, as
// another program would hold it: her history worker's question shows its dialog on the screen. The lock goes while
// the user holds the pointer's button down on Retry (so that the dialog's own check, once a second at best, has no
// time to answer first), and her click opens the history in her own file, without a temporary database.
TEST_F(StorageFailureOnDisplayTest, ALockedHistoryAsksOnTheScreenAndRetryAfterTheReleaseOpensIt) {
    WriteSettings(m_root / "home", "{}");
    LockedHistoryFile locked(SettingsFolder(m_root / "home"), "alice");
    StartAlice();
    // The dialog stands in front of the main window, whose title the sign-in changes behind it.
    ASSERT_NE(PressSignIn(), nullptr);
    const plat::HWND dialog = Shown(kFailureTitle);
    ASSERT_NE(dialog, nullptr) << LogText();
    const plat::HWND retry = Control(dialog, failure::kIgnoreOrRetry);
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(plat::GetWindowText(retry), L"Retry");
    Picture("storage-failure");
    EXPECT_TRUE(locked.Untouched());

    ASSERT_TRUE(PointAt(MiddleOf(retry)));
    m_user.Button(1, true);
    locked.Release();
    m_user.Button(1, false);
    EXPECT_TRUE(Until([&] { return !plat::IsWindow(dialog); })) << "the answer closed the dialog";
    EXPECT_TRUE(Until([&] { return !locked.Untouched(); })) << "the history is kept in alice's own file";
    EXPECT_EQ(locked.TemporaryDatabases(), 0u);
    EXPECT_TRUE(LogShows("Connected to supernode [")) << LogText();
    EXPECT_EQ(m_aliceExit, -1) << "the program goes on";
    EXPECT_EQ(EndAlice(), 0);
}

}  // namespace
}  // namespace test
