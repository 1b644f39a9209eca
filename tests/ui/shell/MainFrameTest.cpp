#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/controller/CCallAlertQueue.h"
#include "contacts/CBuddyList.h"
#include "contacts/CNotificationMng.h"
#include "foundation/CCustomization.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/vocabulary/TextConvert.h"
#include "history/CHistoryItemImage.h"
#include "history/CHistoryManager.h"
#include "history/HistoryTime.h"
#include "net/CNetworkJob.h"
#include "net/CNetworkReportProblem.h"
#include "platform/input/VirtualKeys.h"
#include "platform/system/Process.h"
#include "platform/system/SessionEvents.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"
#include "platform/webview/FileDialog.h"
#include "tests/net/SecureWebServer.h"
#include "tests/support/FileBytes.h"
#include "tests/support/LogindStandIn.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"
#include "tests/support/VirtualTime.h"
#include "tests/ui/shell/MainFrameFixture.h"
#include "ui/contacts/frame/CContactsHost.h"
#include "ui/conversation/images/CSharedImageDlg.h"
#include "ui/dialogs/login/CLoginDlg.h"
#include "ui/dialogs/notices/CMicProblemDlg.h"
#include "ui/dialogs/notices/CUpdateAvailableDlg.h"
#include "ui/dialogs/options/CAdvancedOptDlg.h"
#include "ui/kit/thread/UiThread.h"
#include "ui/shell/frame/CMainFrame.h"
#include "ui/shell/frame/MainFrameCommandIds.h"
#include "ui/shell/status/CStatusDlg.h"

namespace test {
namespace {

using namespace plat;

constexpr int kAvailable = 2;
constexpr int kBusy = 3;
constexpr int kAway = 4;

using MainFrameTest = MainFrameFixture;

TEST_F(MainFrameTest, ShowsItselfWithTheSignInPanelWhileSignedOut) {
    ASSERT_TRUE(Start(StartService()));
    EXPECT_TRUE(IsWindowVisible(Window()));
    EXPECT_FALSE(GetWindowLongPtr(Window(), GWL_STYLE) & WS_MAXIMIZEBOX);
    EXPECT_TRUE(GetWindowLongPtr(Window(), GWL_EXSTYLE) & WS_EX_APPWINDOW);
    const HWND panel = Frame().GetSignInPanel()->GetHwnd();
    EXPECT_TRUE(IsWindowVisible(panel));
    EXPECT_FALSE(IsWindowVisible(Frame().GetContactsWindow()->GetHwnd()));
    // Made smaller than the panel's minimum, the window grows back to it.
    OnUi([this] { SetWindowPos(Window(), nullptr, 0, 0, 60, 60, SWP_NOMOVE | SWP_NOZORDER); });
    const SIZE minimum = Frame().GetSignInPanel()->GetMinimumSize();
    RECT client{};
    GetClientRect(panel, &client);
    EXPECT_GE(client.right, minimum.cx);
    EXPECT_GE(client.bottom, minimum.cy);
    RequestExit();
}

TEST_F(MainFrameTest, ClosingTheWindowWhileSignedInMinimisesItStillSignedIn) {
    ASSERT_NO_FATAL_FAILURE(SignInAsAlice());
    EXPECT_TRUE(IsWindowVisible(Frame().GetContactsWindow()->GetHwnd()));
    EXPECT_FALSE(IsWindowVisible(Frame().GetSignInPanel()->GetHwnd()));
    PostMessage(Window(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(RunFor(*m_clock, 3000));
    EXPECT_TRUE(IsIconic(Window()));
    EXPECT_EQ(Frame().GetSessionState(), SessionState::SignedIn);
    EXPECT_FALSE(m_ended->load());
    RequestExit();
    EXPECT_TRUE(RunUntilEnded(60000));
}

// The logon is never answered: the sign-out that Exit asks for cannot run, and the countdown closes the window.
TEST_F(MainFrameTest, ExitWhileSigningInHidesTheWindowAtOnceAndTheCountdownClosesItSevenTicksLater) {
    const std::string servers = StartService({}, kAliceListsBob, R"(, "logon": {"silent": true})");
    StoreAccount(servers, L"alice", "a");
    ASSERT_TRUE(Start(servers));
    ASSERT_TRUE(RunUntil(
        *m_clock, [this] { return Frame().GetSessionState() == SessionState::SigningIn; }, 10000));
    PostMessage(Window(), WM_COMMAND, CHeadlessFrame::kExitCommand, 0);
    ASSERT_TRUE(RunFor(*m_clock, 100));
    EXPECT_FALSE(IsWindowVisible(Window()));
    ASSERT_TRUE(RunFor(*m_clock, 5800));
    EXPECT_FALSE(m_ended->load()) << "not before the seventh tick";
    EXPECT_TRUE(RunUntilEnded(2000));
}

// A job of the controller's network runner that sends to the window at each of its steps until the window is gone.
class WindowSender final : public CNetworkJob {
public:
    explicit WindowSender(HWND window) : m_window(window) {}
    void Step() override {
        if (!IsWindow(m_window)) {
            m_done = true;
            return;
        }
        SendMessage(m_window, CMainFrame::kSetWindowText, 0, 0);
        ++m_sends;
    }
    bool IsDone() const override { return m_done; }
    void Cancel() override { m_done = true; }
    int Sends() const { return m_sends; }

private:
    HWND m_window;
    std::atomic<bool> m_done{false};
    std::atomic<int> m_sends{0};
};

// Exit while a job keeps sending to the window: the window answers what it is sent while it waits for the
// controller's worker, so that the program ends within the countdown and no job is given up; once the window is
// gone the job's sends reach nothing and it ends.
TEST_F(MainFrameTest, ExitWhileAJobKeepsSendingToTheWindowEndsWithinTheCountdown) {
    ASSERT_NO_FATAL_FAILURE(SignInAsAlice());
    const auto sender = std::make_shared<WindowSender>(Window());
    ASSERT_TRUE(Frame().PostNetworkJob(sender));
    ASSERT_TRUE(RunUntil(
        *m_clock, [&sender] { return sender->Sends() > 0; }, 10000));
    ASSERT_TRUE(RunFor(*m_clock, 1000));
    PostMessage(Window(), WM_COMMAND, CHeadlessFrame::kExitCommand, 0);
    EXPECT_TRUE(RunUntilEnded(7000));
    EXPECT_TRUE(sender->IsDone());
    EXPECT_EQ(m_sink->Count(L"did not end within"), 0u);
}

TEST_F(MainFrameTest, ActivatingShowsAHiddenWindowRestoresAMinimisedOneAndTheTraysDoubleClickMinimisesOneInFront) {
    ASSERT_TRUE(Start(StartService()));
    OnUi([this] { ShowWindow(Window(), SW_HIDE); });
    OnUi([this] { Frame().ActivateMainWindow(true); });
    EXPECT_TRUE(IsWindowVisible(Window()));
    EXPECT_EQ(GetForegroundWindow(), Window());

    OnUi([this] { ShowWindow(Window(), SW_MINIMIZE); });
    OnUi([this] { Frame().ActivateMainWindow(true); });
    EXPECT_FALSE(IsIconic(Window()));

    OnUi([this] { Frame().ActivateMainWindow(false); });
    EXPECT_TRUE(IsIconic(Window()));
    RequestExit();
}

// The start's switches: the window goes to the given position, stays hidden there and shows itself when activated.
TEST_F(MainFrameTest, AStartInTheBackgroundStaysHiddenAtItsStartPositionUntilItIsActivated) {
    m_startPosition = POINT{12, 8};
    m_startHidden = true;
    ASSERT_TRUE(Start(StartService()));
    ASSERT_TRUE(RunFor(*m_clock, 3000));
    EXPECT_FALSE(IsWindowVisible(Window()));
    RECT rect{0, 0, 0, 0};
    GetWindowRect(Window(), &rect);
    EXPECT_EQ(rect.left, 12);
    EXPECT_EQ(rect.top, 8);
    OnUi([this] { Frame().ActivateMainWindow(true); });
    EXPECT_TRUE(IsWindowVisible(Window()));
    RequestExit();
}

TEST_F(MainFrameTest, IdleFromAvailableSetsAwayAndAKeyPressRestoresAvailable) {
    ASSERT_NO_FATAL_FAILURE(SignInAsAlice([](CUserSettingsWin32& settings) {
        settings.SetAutoawayEnabled(true);
        settings.SetAutoaway(1);
    }));
    ASSERT_EQ(Frame().GetStatusCode(), kAvailable);
    ASSERT_TRUE(RunUntil(
        *m_clock, [this] { return Frame().GetStatusCode() == kAway; }, 70000));
    OnUi([this] { SetFocus(Window()); });
    InjectKey(VK_SHIFT, true);
    InjectKey(VK_SHIFT, false);
    EXPECT_TRUE(RunUntil(
        *m_clock, [this] { return Frame().GetStatusCode() == kAvailable; }, 2000));
    RequestExit();
}

struct StatusMessageCase {
    const char* name;
    int button;
    std::wstring stored;
};

// Alice, available with "At lunch", edits it to "Driving": OK stores it for her status and shows it as her status
// message, Cancel keeps the message she had.
TEST_F(MainFrameTest, ChangingTheStatusMessageStoresTheEditedTextForTheCurrentStatusUnlessCancelled) {
    ASSERT_NO_FATAL_FAILURE(SignInAsAlice());
    ASSERT_EQ(Frame().GetStatusCode(), kAvailable);
    const StatusMessageCase cases[] = {
        {"OK", IDOK, L"Driving"},
        {"Cancel", IDCANCEL, L"At lunch"},
    };
    for (const StatusMessageCase& c : cases) {
        Frame().SetStatusMessage(kAvailable, L"At lunch");
        auto done = std::make_shared<std::atomic<bool>>(false);
        Frame().GetUiThread().Post([this, done] {
            Frame().EditStatusMessage();
            done->store(true);
        });
        const HWND dialog = OwnedDialog();
        ASSERT_TRUE(dialog) << c.name;
        EXPECT_EQ(GetWindowText(GetDlgItem(dialog, CStatusDlg::kMessage)), L"At lunch") << c.name;
        SetWindowText(GetDlgItem(dialog, CStatusDlg::kMessage), L"Driving");
        PostMessage(GetDlgItem(dialog, c.button), BM_CLICK, 0, 0);
        ASSERT_TRUE(RunUntil(
            *m_clock, [done] { return done->load(); }, 10000))
            << c.name;
        std::wstring stored;
        Frame().GetStatusMessage(kAvailable, stored);
        EXPECT_EQ(stored, c.stored) << c.name;
        EXPECT_EQ(Frame().GetStatusCode(), kAvailable) << c.name;
    }
    RequestExit();
}

// Signed out there is no status to edit: the command returns at once, where a modal dialog would hold it.
TEST_F(MainFrameTest, ChangingTheStatusMessageWhileSignedOutShowsNoDialog) {
    ASSERT_TRUE(Start(StartService()));
    ASSERT_FALSE(Frame().IsSignedIn());
    OnUi([this] { Frame().EditStatusMessage(); });
    EXPECT_TRUE(IsWindowEnabled(Window()));
    RequestExit();
}

// The question itself stores nothing: OK gives the edited text back, Cancel the text it was asked with, and the
// label names the status asked about.
TEST_F(MainFrameTest, AskingForAStatusTextGivesTheEditedTextAfterOkAndTheGivenOneAfterCancel) {
    ASSERT_TRUE(Start(StartService()));
    const StatusMessageCase cases[] = {
        {"OK", IDOK, L"Gone home"},
        {"Cancel", IDCANCEL, L"Back at six"},
    };
    for (const StatusMessageCase& c : cases) {
        auto answer = std::make_shared<std::optional<std::wstring>>();
        Frame().GetUiThread().Post([this, answer] { *answer = Frame().AskStatusText(kBusy, L"Back at six"); });
        const HWND dialog = OwnedDialog();
        ASSERT_TRUE(dialog) << c.name;
        EXPECT_EQ(GetWindowText(GetDlgItem(dialog, CStatusDlg::kMessage)), L"Back at six") << c.name;
        EXPECT_NE(GetWindowText(GetDlgItem(dialog, CStatusDlg::kLabel)).find(Frame().GetStatusName(kBusy)),
                  std::wstring::npos)
            << c.name;
        SetWindowText(GetDlgItem(dialog, CStatusDlg::kMessage), L"Gone home");
        PostMessage(GetDlgItem(dialog, c.button), BM_CLICK, 0, 0);
        ASSERT_TRUE(RunUntil(
            *m_clock, [answer] { return answer->has_value(); }, 10000))
            << c.name;
        EXPECT_EQ(**answer, c.stored) << c.name;
        std::wstring stored;
        Frame().GetStatusMessage(kBusy, stored);
        EXPECT_EQ(stored, L"") << c.name;
    }
    RequestExit();
}

// A picture bob shared, stored as received and opened while the window runs: the viewer runs over the window, and its
// Delete takes the picture out of alice's history.
TEST_F(MainFrameTest, AReceivedPictureComesToTheViewerWhoseDeleteTakesItOutOfTheHistory) {
    ASSERT_NO_FATAL_FAILURE(SignInAsAlice());
    const auto history = Frame().GetHistoryManager();
    ASSERT_TRUE(history);
    const auto bob = Frame().GetBuddyList()->FindItem(L"bob", true);
    ASSERT_TRUE(bob);
    const FILETIME time = history::StoredSecondsToFileTime(1700000000);
    const auto image =
        std::make_shared<CHistoryItemImage>(true, *bob, L"", L"", time, time, "image/png", CHistoryItemImage::kLibrary);
    const auto storedImages = [&] {
        HistoryItemList items;
        history->GetContactImages(bob, items);
        return items.size();
    };
    history->QueueItem(image);
    ASSERT_TRUE(RunUntil(
        *m_clock, [&] { return storedImages() == 1; }, 10000));
    ASSERT_TRUE(Frame().OnSharedImageReceived(bob, image, L""));
    const HWND viewer = OwnedDialog();
    ASSERT_TRUE(viewer);
    PostMessage(GetDlgItem(viewer, CSharedImageDlg::kDelete), BM_CLICK, 0, 0);
    EXPECT_TRUE(RunUntil(
        *m_clock, [&] { return storedImages() == 0; }, 10000));
    EXPECT_FALSE(Frame().GetPendingViewer());
    RequestExit();
}

// The controller's request shows the received call-alert window with bob's alert; closing the main window hides it
// with it, and a request to close it once the queue is empty destroys it.
TEST_F(MainFrameTest, AReceivedCallAlertShowsItsWindowWhichHidesWithTheMainWindowAndGoesOnceNoAlertIsLeft) {
    ASSERT_NO_FATAL_FAILURE(SignInAsAlice());
    const auto bob = Frame().GetBuddyList()->FindItem(L"bob", true);
    ASSERT_TRUE(bob);
    CCallAlertQueue& queue = *Frame().GetCallAlertQueue();
    const FILETIME time = history::StoredSecondsToFileTime(1700000000);
    ASSERT_TRUE(queue.Add(bob, L"bob", L"call me", 1, time, time, 0, 1, "", "", ""));
    PostMessage(Window(), CMainFrame::kCallAlertWindow, 1, 0);
    HWND alert = nullptr;
    ASSERT_TRUE(RunUntil(
        *m_clock, [&] { return (alert = Frame().GetCallAlertWindow()) != nullptr && IsWindowVisible(alert); }, 10000));

    PostMessage(Window(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(RunFor(*m_clock, 1000));
    EXPECT_FALSE(IsWindowVisible(alert));
    EXPECT_TRUE(IsWindow(alert));

    queue.Clear();
    PostMessage(Window(), CMainFrame::kCallAlertWindow, 2, 0);
    EXPECT_TRUE(RunUntil(
        *m_clock, [&] { return !IsWindow(alert); }, 10000));
    RequestExit();
}

// The system announces the sleep: the session signs out then and signs in again once the machine woke and its
// network had ten seconds; a session the user had signed out stays signed out.
TEST_F(MainFrameTest, SuspendingWhileSignedInSignsOutAndSignsInAgainAboutTenSecondsAfterTheResume) {
    ASSERT_NO_FATAL_FAILURE(SignInAsAlice());
    PostMessage(Window(), WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
    ASSERT_TRUE(RunUntil(
        *m_clock, [this] { return Frame().GetSessionState() == SessionState::SignedOut; }, 60000));
    ASSERT_TRUE(RunFor(*m_clock, 60000));
    EXPECT_EQ(Frame().GetSessionState(), SessionState::SignedOut) << "asleep";
    PostMessage(Window(), WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0);
    ASSERT_TRUE(RunFor(*m_clock, 8000));
    EXPECT_EQ(Frame().GetSessionState(), SessionState::SignedOut) << "too early";
    EXPECT_TRUE(RunUntil(
        *m_clock, [this] { return Frame().GetSessionState() == SessionState::SignedIn; }, 15000));

    OnUi([this] { Frame().SignOut(); });
    ASSERT_TRUE(RunUntil(
        *m_clock, [this] { return Frame().GetSessionState() == SessionState::SignedOut; }, 60000));
    PostMessage(Window(), WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
    ASSERT_TRUE(RunFor(*m_clock, 1000));
    PostMessage(Window(), WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0);
    ASSERT_TRUE(RunFor(*m_clock, 60000));
    EXPECT_EQ(Frame().GetSessionState(), SessionState::SignedOut);
    EXPECT_EQ(m_sink->Count(L"Power broadcast: W=0x00000004"), 2u);
    RequestExit();
}

// logind on the system bus (the test's own) tells of the sleep: the window hears it as the power message, the machine
// is kept waiting while signed in and let go once the sign-out was sent, and the wake signs in and holds it again.
TEST_F(MainFrameTest, LogindsSleepSignsOutWhileItsInhibitorWaitsAndTheWakeSignsInAgain) {
    LogindStandIn logind;
    ASSERT_TRUE(logind.IsReady());
    const ScopedEnvironment systemBus("DBUS_SYSTEM_BUS_ADDRESS", logind.Address().c_str());
    const auto servedUntil = [&](const std::function<bool()>& done) {
        return RunUntil(
            *m_clock, [&] { return logind.ServeUntil(done, 0); }, 30000);
    };
    ASSERT_NO_FATAL_FAILURE(SignInAsAlice());
    ASSERT_TRUE(servedUntil([&] { return logind.SessionLookups() == 1 && logind.InhibitorHeld(); }));
    EXPECT_EQ(logind.LastInhibit(), "sleep delay");

    logind.SendPrepareForSleep(true);
    ASSERT_TRUE(servedUntil([&] { return Frame().GetSessionState() == SessionState::SignedOut; }));
    EXPECT_TRUE(servedUntil([&] { return !logind.InhibitorHeld(); })) << "released after the sign-out";
    logind.SendPrepareForSleep(false);
    ASSERT_TRUE(servedUntil([&] { return Frame().GetSessionState() == SessionState::SignedIn; }));
    EXPECT_TRUE(servedUntil([&] { return logind.InhibitCount() == 2 && logind.InhibitorHeld(); }));
    EXPECT_EQ(m_sink->Count(L"Power broadcast: W=0x00000004"), 1u);
    EXPECT_EQ(m_sink->Count(L"Power broadcast: W=0x00000007"), 1u);
    RequestExit();
    EXPECT_TRUE(RunUntilEnded(60000));
}

// A locked screen has no user in front of it: idle away follows at once, the unlock brings the status back.
TEST_F(MainFrameTest, LockingTheSessionMakesTheUserIdleAtOnceAndUnlockingCountsAsActivity) {
    ASSERT_NO_FATAL_FAILURE(SignInAsAlice([](CUserSettingsWin32& settings) {
        settings.SetAutoawayEnabled(true);
        settings.SetAutoaway(10);
    }));
    ASSERT_EQ(Frame().GetStatusCode(), kAvailable);
    PostMessage(Window(), WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0);
    ASSERT_TRUE(RunFor(*m_clock, 100));
    EXPECT_EQ(Frame().GetStatusCode(), kAway);
    PostMessage(Window(), WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 0);
    ASSERT_TRUE(RunFor(*m_clock, 100));
    EXPECT_EQ(Frame().GetStatusCode(), kAvailable);
    RequestExit();
}

// Signed out, a status chosen in a menu is kept and signs in with the account the sign-in panel holds.
TEST_F(MainFrameTest, ChoosingAStatusWhileSignedOutSignsInWithThePanelsAccountInThatStatus) {
    ASSERT_NO_FATAL_FAILURE(SignInAsAlice());
    PostMessage(Window(), WM_COMMAND, shell::kCommandSignOut, 0);
    ASSERT_TRUE(RunUntil(
        *m_clock, [this] { return Frame().GetSessionState() == SessionState::SignedOut; }, 60000));
    PostMessage(Window(), WM_COMMAND, shell::kCommandStatusBusy, 0);
    ASSERT_TRUE(RunUntil(
        *m_clock, [this] { return Frame().GetSessionState() == SessionState::SignedIn; }, 20000));
    EXPECT_EQ(Frame().GetStatusCode(), kBusy);
    EXPECT_EQ(Frame().GetSettings()->GetLastStatus(), kBusy);
    RequestExit();
}

// Ctrl+F and Ctrl+Shift+F show and hide the contacts window's search tool and store the choice, only while signed in.
TEST_F(MainFrameTest, TheSearchToolCommandsActOnlyWhileSignedInAndStoreTheirChoice) {
    ASSERT_NO_FATAL_FAILURE(SignInAsAlice());
    struct Step {
        plat::WORD command;
        bool shown;
    };
    for (const Step& step : {Step{shell::kCommandShowSearchTool, true}, Step{shell::kCommandHideSearchTool, false}}) {
        PostMessage(Window(), WM_COMMAND, step.command, 0);
        ASSERT_TRUE(RunFor(*m_clock, 100));
        EXPECT_EQ(Frame().GetSettings()->GetSearchBar(), step.shown) << step.command;
    }
    PostMessage(Window(), WM_COMMAND, shell::kCommandSignOut, 0);
    ASSERT_TRUE(RunUntil(
        *m_clock, [this] { return Frame().GetSessionState() == SessionState::SignedOut; }, 60000));
    PostMessage(Window(), WM_COMMAND, shell::kCommandShowSearchTool, 0);
    ASSERT_TRUE(RunFor(*m_clock, 100));
    EXPECT_FALSE(Frame().GetSettings()->GetSearchBar()) << "signed out";
    RequestExit();
}

// The keys typed into the window: Ctrl+F shows the search tool and Ctrl+Shift+F hides it, each stored.
TEST_F(MainFrameTest, CtrlFTypedShowsTheSearchToolAndCtrlShiftFHidesIt) {
    ASSERT_NO_FATAL_FAILURE(SignInAsAlice([](CUserSettingsWin32& settings) { settings.SetSearchBar(false); }));
    const auto contacts = Frame().GetContactsWindow();
    ASSERT_TRUE(contacts);
    OnUi([this] { SetFocus(Window()); });
    const auto visible = [&] {
        bool shown = false;
        OnUi([&] { shown = contacts->IsSearchBarVisible(); });
        return shown;
    };
    struct Step {
        std::vector<UINT> keys;
        bool shown;
    };
    for (const Step& step : {Step{{VK_CONTROL, 'F'}, true}, Step{{VK_CONTROL, VK_SHIFT, 'F'}, false}}) {
        for (const UINT key : step.keys) {
            InjectKey(key, true);
        }
        for (auto key = step.keys.rbegin(); key != step.keys.rend(); ++key) {
            InjectKey(*key, false);
        }
        ASSERT_TRUE(RunFor(*m_clock, 100));
        EXPECT_EQ(Frame().GetSettings()->GetSearchBar(), step.shown) << step.keys.size() << " keys";
        EXPECT_EQ(visible(), step.shown) << step.keys.size() << " keys";
    }
    RequestExit();
}

// A radio gateway's account has no search tool: Ctrl+F neither shows it nor stores it.
TEST_F(MainFrameTest, CtrlFInRadioGatewayModeLeavesTheSearchToolHidden) {
    const std::string servers = StartService(
        {},
        R"([{"name": "alice", "password": "a", "contacts": ["bob"], "gateway": true}, {"name": "bob", "password": "b"}])");
    StoreAccount(servers, L"alice", "a");
    const auto settings = StoredSettings(servers);
    settings->SetSearchBar(false);
    ASSERT_TRUE(settings->Save(L""));
    ASSERT_TRUE(Start(servers));
    ASSERT_TRUE(SignInByItself());
    ASSERT_TRUE(RunFor(*m_clock, 1000));
    ASSERT_TRUE(Frame().IsGatewayMode());
    const auto contacts = Frame().GetContactsWindow();
    ASSERT_TRUE(contacts);
    OnUi([this] { SetFocus(Window()); });
    InjectKey(VK_CONTROL, true);
    InjectKey('F', true);
    InjectKey('F', false);
    InjectKey(VK_CONTROL, false);
    ASSERT_TRUE(RunFor(*m_clock, 100));
    EXPECT_FALSE(Frame().GetSettings()->GetSearchBar());
    bool shown = true;
    OnUi([&] { shown = contacts->IsSearchBarVisible(); });
    EXPECT_FALSE(shown);
    RequestExit();
}

// The menu bar's Status popup, opened from the keyboard while signed in, has Sign in greyed: the first item the keys
// reach is Sign out, which Enter chooses.
TEST_F(MainFrameTest, TheMenuBarsStatusPopupFromTheKeyboardSignsOutWhileSignedIn) {
    ASSERT_NO_FATAL_FAILURE(SignInAsAlice());
    OnUi([this] { SetFocus(Window()); });
    InjectKey(VK_MENU, true);
    InjectKey('S', true);
    InjectKey('S', false);
    InjectKey(VK_MENU, false);
    ASSERT_TRUE(RunFor(*m_clock, 100));
    InjectKey(VK_RETURN, true);
    InjectKey(VK_RETURN, false);
    EXPECT_TRUE(RunUntil(
        *m_clock, [this] { return Frame().GetSessionState() == SessionState::SignedOut; }, 60000));
    RequestExit();
}

// The notifications popup beside a pane, whose first notice the keys choose.
class MainFrameNoticesTest : public MainFrameFixture {
protected:
    void ChooseFirstNotice() {
        OnUi([this] { SetFocus(Window()); });
        Frame().GetUiThread().Post([this] { Frame().ShowNotificationsMenu(300, 300, RECT{280, 280, 300, 300}); });
        ASSERT_TRUE(RunFor(*m_clock, 100));
        InjectKey(VK_DOWN, true);
        InjectKey(VK_DOWN, false);
        InjectKey(VK_RETURN, true);
        InjectKey(VK_RETURN, false);
    }
};

// A failed report's notice chosen in the notifications popup shows its dialog; once it has been answered the notice
// is gone.
TEST_F(MainFrameNoticesTest, ChoosingAFailedReportsNoticeShowsItsDialogAndTakesTheNoticeAway) {
    ASSERT_NO_FATAL_FAILURE(SignInAsAlice());
    const auto notices = Frame().GetNotifications();
    ASSERT_TRUE(notices);
    const auto notice = notices->AddProblemReportAnswer(L"/nonexistent/report.zip");
    ASSERT_TRUE(notice);
    ASSERT_NO_FATAL_FAILURE(ChooseFirstNotice());
    const HWND dialog = OwnedDialog();
    ASSERT_TRUE(dialog);
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(RunUntil(
        *m_clock, [&] { return !IsWindow(dialog) && notices->FindById(notice->GetId()) == nullptr; }, 10000));
    RequestExit();
}

// OK in a failed report's dialog sends the saved report again: the report server receives it once and whole (a
// report of several of the job's pieces, its byte-order mark left out), the notice goes and no failure comes back.
TEST_F(MainFrameNoticesTest, OkInAFailedReportsDialogSendsTheSavedReportWholeToTheReportServer) {
    ASSERT_NO_FATAL_FAILURE(SignInAsAlice());
    const auto address = CNetworkReportProblem::ParseUrl(Frame().GetReportLink());
    ASSERT_TRUE(address.secure);
    SecureWebServer server([](const HttpRequestRecord&) { return TextReply("thanks"); }, {WideToUtf8(address.host)});
    TempFolder folder;
    std::string report;
    for (int line = 0; report.size() < 5000; ++line) {
        report += "12:00:" + std::to_string(line) + " the microphone stopped delivering\r\n";
    }
    WriteFileBytes(folder.Path() / "report.txt", "\xEF\xBB\xBF" + report);
    const auto notices = Frame().GetNotifications();
    ASSERT_TRUE(notices);
    ASSERT_TRUE(notices->AddProblemReportAnswer((folder.Path() / "report.txt").wstring()));
    ASSERT_NO_FATAL_FAILURE(ChooseFirstNotice());
    const HWND dialog = OwnedDialog();
    ASSERT_TRUE(dialog);
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(RunUntil(
        *m_clock, [&] { return !IsWindow(dialog) && server->RequestCount() == 1; }, 60000));
    ASSERT_TRUE(RunFor(*m_clock, 30000));
    ASSERT_EQ(server->RequestCount(), 1u);
    const HttpRequestRecord request = server->Requests().at(0);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, WideToUtf8(address.path));
    EXPECT_NE(request.body.find("name=\"data\"\r\n\r\n" + report + "\r\n"), std::string::npos);
    EXPECT_EQ(request.Header("Content-Length"), std::to_string(request.body.size()));
    EXPECT_EQ(notices->GetCount(), 0u) << "the notice gone, no new failure";
    RequestExit();
}

// Create ad-hoc runs its wizard over the window only while signed in; Report a problem asks for the description in
// any state.
TEST_F(MainFrameTest, CreateAdHocRunsItsWizardWhileSignedInAndReportAProblemAsksForTheDescription) {
    ASSERT_NO_FATAL_FAILURE(SignInAsAlice());
    for (const plat::WORD command : {shell::kCommandCreateAdHoc, shell::kCommandReportProblem}) {
        SCOPED_TRACE(command);
        PostMessage(Window(), WM_COMMAND, command, 0);
        const HWND dialog = OwnedDialog();
        ASSERT_TRUE(dialog);
        PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        EXPECT_TRUE(RunUntil(
            *m_clock, [dialog] { return !IsWindow(dialog); }, 10000));
    }
    PostMessage(Window(), WM_COMMAND, shell::kCommandSignOut, 0);
    ASSERT_TRUE(RunUntil(
        *m_clock, [this] { return Frame().GetSessionState() == SessionState::SignedOut; }, 60000));
    PostMessage(Window(), WM_COMMAND, shell::kCommandCreateAdHoc, 0);
    ASSERT_TRUE(RunFor(*m_clock, 500));
    EXPECT_EQ(GetForegroundWindow(), Window()) << "no wizard while signed out";
    RequestExit();
}

// Export writes the settings to the chosen file (the user's alone), also when nothing changed since the last save;
// Import reads them back.
TEST_F(MainFrameTest, ExportThenImportThroughTheFileDialogsGivesBackTheSameSettings) {
    ASSERT_NO_FATAL_FAILURE(SignInAsAlice([](CUserSettingsWin32& settings) { settings.SetSearchBar(true); }));
    TempFolder folder;
    const std::filesystem::path file = folder.Path() / "backup.config";
    std::vector<FileDialogRequest> requests;
    const ScopedFileDialogResponder responder([&](const FileDialogRequest& request) {
        requests.push_back(request);
        return std::optional<std::wstring>(file.wstring());
    });
    PostMessage(Window(), WM_COMMAND, shell::kCommandExportOptions, 0);
    ASSERT_TRUE(RunUntil(
        *m_clock, [&] { return std::filesystem::exists(file); }, 10000));
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    OnUi([this] { Frame().GetSettings()->SetSearchBar(false); });
    PostMessage(Window(), WM_COMMAND, shell::kCommandImportOptions, 0);
    EXPECT_TRUE(RunUntil(
        *m_clock, [this] { return Frame().GetSettings()->GetSearchBar(); }, 10000));

    ASSERT_EQ(requests.size(), 2U);
    EXPECT_TRUE(requests[0].save);
    EXPECT_EQ(requests[0].title, L"Export Orvan config");
    EXPECT_EQ(requests[0].defaultExtension, L"config");
    EXPECT_EQ(requests[0].flags, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST);
    EXPECT_FALSE(requests[1].save);
    EXPECT_EQ(requests[1].title, L"Import Orvan config");
    EXPECT_EQ(requests[1].flags, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    EXPECT_EQ(requests[1].filters, (std::vector<std::pair<std::wstring, std::wstring>>{
                                       {L"Orvan config files", L"*.config"}, {L"All files", L"*.*"}}));
    RequestExit();
}

// The microphone notice's Settings opens the one options window over the window.
// Help opens the support site and the microphone notice's Help the audio help page, both the branding's addresses
// handed to the desktop's opener.
TEST_F(MainFrameNoticesTest, HelpAndTheMicrophoneNoticesHelpOpenTheBrandingsPages) {
    const plat::ScopedProcessRecorder opener;
    ASSERT_NO_FATAL_FAILURE(SignInAsAlice());
    PostMessage(Window(), WM_COMMAND, shell::kCommandHelp, 0);
    const auto notices = Frame().GetNotifications();
    ASSERT_TRUE(notices);
    ASSERT_TRUE(notices->AddMicError(L"no device"));
    ASSERT_NO_FATAL_FAILURE(ChooseFirstNotice());
    const HWND dialog = OwnedDialog();
    ASSERT_TRUE(dialog);
    PostMessage(dialog, WM_COMMAND, CMicProblemDlg::kHelp, 0);
    ASSERT_TRUE(RunUntil(
        *m_clock, [dialog] { return !IsWindow(dialog); }, 10000));
    const auto& brand = *Frame().GetCustomization();
    EXPECT_EQ(opener.Started(),
              (std::vector<std::vector<std::string>>{{"/usr/bin/xdg-open", WideToUtf8(brand.GetHelpUrl())},
                                                     {"/usr/bin/xdg-open", WideToUtf8(brand.GetHelpAudioUrl())}}));
    RequestExit();
}

TEST_F(MainFrameNoticesTest, TheMicrophoneNoticesSettingsOpenTheOptionsWindow) {
    ASSERT_NO_FATAL_FAILURE(SignInAsAlice());
    const auto notices = Frame().GetNotifications();
    ASSERT_TRUE(notices);
    ASSERT_TRUE(notices->AddMicError(L"no device"));
    ASSERT_NO_FATAL_FAILURE(ChooseFirstNotice());
    const HWND dialog = OwnedDialog();
    ASSERT_TRUE(dialog);
    PostMessage(dialog, WM_COMMAND, 282, 0);
    ASSERT_TRUE(RunUntil(
        *m_clock, [dialog] { return !IsWindow(dialog); }, 10000));
    const HWND options = OwnedDialog();
    ASSERT_TRUE(options);
    EXPECT_NE(GetDlgItem(options, NAdvOpt::CAdvancedOptDlg::kCancel), nullptr) << "the options window";
    PostMessage(GetDlgItem(options, NAdvOpt::CAdvancedOptDlg::kCancel), BM_CLICK, 0, 0);
    EXPECT_TRUE(RunUntil(
        *m_clock, [options] { return !IsWindow(options); }, 10000));
    RequestExit();
}

// The update's notice opens its dialog: Cancel puts the question off and keeps the notice, Skip skips the offered
// version and takes the notice away.
TEST_F(MainFrameNoticesTest, TheUpdatesNoticeStaysAfterCancelAndGoesAfterSkip) {
    ASSERT_NO_FATAL_FAILURE(SignInAsAlice());
    const auto notices = Frame().GetNotifications();
    ASSERT_TRUE(notices);
    const auto notice = notices->AddUpdateNotice(L"Version 9.9 is available");
    ASSERT_TRUE(notice);
    struct Case {
        int button;
        bool kept;
    };
    for (const Case& c : {Case{IDCANCEL, true}, Case{CUpdateAvailableDlg::kSkip, false}}) {
        SCOPED_TRACE(c.button);
        ASSERT_NO_FATAL_FAILURE(ChooseFirstNotice());
        const HWND dialog = OwnedDialog();
        ASSERT_TRUE(dialog);
        PostMessage(dialog, WM_COMMAND, static_cast<WPARAM>(c.button), 0);
        ASSERT_TRUE(RunUntil(
            *m_clock, [dialog] { return !IsWindow(dialog); }, 10000));
        ASSERT_TRUE(RunFor(*m_clock, 100));
        EXPECT_EQ(notices->FindById(notice->GetId()) != nullptr, c.kept);
    }
    RequestExit();
}

// The options windows shown: top-level windows with the options' own buttons.
int OptionsWindows(HWND anyTopLevel) {
    int count = 0;
    for (HWND window = GetWindow(anyTopLevel, GW_HWNDFIRST); window; window = GetWindow(window, GW_HWNDNEXT)) {
        if (IsWindowVisible(window) && GetDlgItem(window, NAdvOpt::CAdvancedOptDlg::kApply) != nullptr) {
            ++count;
        }
    }
    return count;
}

// The microphone notice's Settings while the options window is open brings that one forward and makes no second, so
// that one window unregisters the hot keys and registers them again.
TEST_F(MainFrameNoticesTest, TheMicrophoneNoticesSettingsWithTheOptionsOpenBringsThemForwardAndMakesNoSecond) {
    ASSERT_NO_FATAL_FAILURE(SignInAsAlice());
    const auto notices = Frame().GetNotifications();
    ASSERT_TRUE(notices);
    ASSERT_TRUE(notices->AddMicError(L"no device"));
    PostMessage(Window(), WM_COMMAND, shell::kCommandOptions, 0);
    const HWND options = OwnedDialog();
    ASSERT_TRUE(options);
    ASSERT_EQ(OptionsWindows(options), 1);
    // The pane's popup as the window opens it while the options run over it.
    Frame().GetUiThread().Post([this] { Frame().ShowNotificationsMenu(300, 300, RECT{280, 280, 300, 300}); });
    ASSERT_TRUE(RunFor(*m_clock, 100));
    for (const UINT key : {VK_DOWN, VK_RETURN}) {
        InjectKey(key, true);
        InjectKey(key, false);
    }
    HWND microphone = nullptr;
    ASSERT_TRUE(RunUntil(
        *m_clock,
        [&] {
            microphone = GetForegroundWindow();
            return microphone != nullptr && microphone != options && microphone != Window();
        },
        10000));
    EXPECT_EQ(GetWindow(microphone, GW_OWNER), options) << "over the active window";
    PostMessage(microphone, WM_COMMAND, 282, 0);
    ASSERT_TRUE(RunUntil(
        *m_clock, [microphone] { return !IsWindow(microphone); }, 10000));
    ASSERT_TRUE(RunFor(*m_clock, 500));
    EXPECT_EQ(OptionsWindows(options), 1);
    EXPECT_EQ(GetForegroundWindow(), options);
    PostMessage(GetDlgItem(options, NAdvOpt::CAdvancedOptDlg::kCancel), BM_CLICK, 0, 0);
    ASSERT_TRUE(RunUntil(
        *m_clock, [options] { return !IsWindow(options); }, 10000));
    ASSERT_TRUE(RunFor(*m_clock, 500));
    EXPECT_EQ(OptionsWindows(Window()), 0) << "no second window once the first closed";
    EXPECT_EQ(GetForegroundWindow(), Window());
    RequestExit();
}

TEST_F(MainFrameTest, TheWindowCommandsMinimiseAndShowItAndAboutOpensOnlyWithoutCtrl) {
    ASSERT_TRUE(Start(StartService()));
    PostMessage(Window(), WM_COMMAND, shell::kCommandHideMainWindow, 0);
    ASSERT_TRUE(RunFor(*m_clock, 100));
    EXPECT_TRUE(IsIconic(Window()));
    OnUi([this] { ShowWindow(Window(), SW_HIDE); });
    PostMessage(Window(), WM_COMMAND, shell::kCommandShowMainWindow, 0);
    ASSERT_TRUE(RunFor(*m_clock, 100));
    EXPECT_TRUE(IsWindowVisible(Window()));

    OnUi([this] { SetFocus(Window()); });
    InjectKey(VK_CONTROL, true);
    PostMessage(Window(), WM_COMMAND, shell::kCommandAbout, 0);
    ASSERT_TRUE(RunFor(*m_clock, 500));
    EXPECT_EQ(GetForegroundWindow(), Window()) << "no box with Ctrl held";
    InjectKey(VK_CONTROL, false);
    PostMessage(Window(), WM_COMMAND, shell::kCommandAbout, 0);
    const HWND about = OwnedDialog();
    ASSERT_TRUE(about);
    PostMessage(about, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(RunUntil(
        *m_clock, [about] { return !IsWindow(about); }, 10000));
    RequestExit();
}

TEST_F(MainFrameTest, TheMixingCommandsChooseTheMode) {
    ASSERT_NO_FATAL_FAILURE(SignInAsAlice());
    for (const plat::WORD command : {shell::kCommandMixtureMode, shell::kCommandSequentialMode}) {
        PostMessage(Window(), WM_COMMAND, command, 0);
        ASSERT_TRUE(RunFor(*m_clock, 100));
        EXPECT_EQ(Frame().GetMixingMode(), command == shell::kCommandMixtureMode);
    }
    RequestExit();
}

// A second request while the options are open brings the open window forward instead of making another.
TEST_F(MainFrameTest, TheOptionsCommandOpensOneOptionsWindowAtATime) {
    ASSERT_TRUE(Start(StartService()));
    PostMessage(Window(), WM_COMMAND, shell::kCommandOptions, 0);
    const HWND options = OwnedDialog();
    ASSERT_TRUE(options);
    PostMessage(Window(), WM_COMMAND, shell::kCommandOptions, 0);
    ASSERT_TRUE(RunFor(*m_clock, 500));
    EXPECT_EQ(GetForegroundWindow(), options) << "no second window in front of it";
    PostMessage(GetDlgItem(options, NAdvOpt::CAdvancedOptDlg::kCancel), BM_CLICK, 0, 0);
    EXPECT_TRUE(RunUntil(
        *m_clock, [options] { return !IsWindow(options); }, 10000));
    ASSERT_TRUE(RunFor(*m_clock, 500));
    EXPECT_EQ(GetForegroundWindow(), Window()) << "no second window behind it";
    RequestExit();
}

// The wizard runs only while signed in; cancelled, the stored password stays as it was.
TEST_F(MainFrameTest, ChangePasswordRunsTheWizardOnlyWhileSignedInAndACancelKeepsThePassword) {
    ASSERT_NO_FATAL_FAILURE(SignInAsAlice());
    const std::wstring before = Frame().GetSettings()->GetPassword();
    PostMessage(Window(), WM_COMMAND, shell::kCommandChangePassword, 0);
    const HWND wizard = OwnedDialog();
    ASSERT_TRUE(wizard);
    PostMessage(wizard, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(RunUntil(
        *m_clock, [wizard] { return !IsWindow(wizard); }, 10000));
    EXPECT_EQ(Frame().GetSettings()->GetPassword(), before);

    PostMessage(Window(), WM_COMMAND, shell::kCommandSignOut, 0);
    ASSERT_TRUE(RunUntil(
        *m_clock, [this] { return Frame().GetSessionState() == SessionState::SignedOut; }, 60000));
    PostMessage(Window(), WM_COMMAND, shell::kCommandChangePassword, 0);
    ASSERT_TRUE(RunFor(*m_clock, 500));
    EXPECT_EQ(GetForegroundWindow(), Window()) << "no wizard signed out";
    RequestExit();
}

}  // namespace
}  // namespace test
