/*
 * Drives the window that announces received call alerts: its paging, its age line, its texts and
 * the ways to answer or put off an alert. Each test fills a queue through the fixture's Add, opens
 * the dialog over it with Show, and reads the controls, the queue or the recorded client calls
 * after clicks and keys. Window calls go to the UI thread through the harness. When the dialog
 * reports a removal, the fixture posts a check that destroys the window if the queue is empty by
 * then. Where alerts are added or cleared after Show, the test calls ShowFirst again before it
 * looks.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "app/controller/CCallAlertQueue.h"
#include "contacts/CBuddy.h"
#include "contacts/CChannel.h"
#include "foundation/CLanguageMngWin32.h"
#include "foundation/CucooClock.h"
#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/controls/ControlStyles.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/UiHarness.h"
#include "ui/conversation/alerts/AlertWindowControls.h"
#include "ui/conversation/alerts/CReceivedCallAlertDlg.h"
#include "ui/kit/thread/UiThread.h"

namespace {

using namespace plat;
using namespace conversation::alert_window;

// FILETIME counts steps of 100 nanoseconds, so ten million of them make a second.
constexpr std::uint64_t kSecond = 10000000ULL;

// The alert window over a queue of its own, shown as the main window shows it; what the window reports of its own
// removals destroys it through a posted call once the queue is empty, as the main window does.
class ReceivedCallAlertDlgTest : public ::testing::Test {
protected:
    // The client gets its language and clock before any dialog is made over it. The dispatcher is
    // made on the UI thread, where its posted calls are to run.
    ReceivedCallAlertDlgTest() {
        m_client.SetResult<&CClient::GetLanguage>(
            std::make_shared<LNG::CLanguageMngWin32>(L"/nonexistent/", nullptr, L"Orvan"));
        m_client.SetResult<&CClient::GetClock>(&m_clock);
        m_ui.OnUi([this] { m_dispatch.emplace(); });
    }
    // The dispatcher goes on the thread that made it, while the harness that reaches this thread
    // still stands.
    ~ReceivedCallAlertDlgTest() override {
        m_ui.OnUi([this] { m_dispatch.reset(); });
    }

    // Now by the layer's clock, less `seconds`.
    FILETIME Ago(std::uint64_t seconds) {
        // The time is read afresh for each call, so an alert added after the clock has moved is
        // dated from the later moment.
        FILETIME now;
        m_ui.OnUi([&] { GetSystemTimeAsFileTime(&now); });
        return FILETIME{now.value - seconds * kSecond};
    }
    // Both ages are in seconds, and `sentBefore` counts back from the arrival: 300 and 180 give an
    // alert received 5 minutes ago and sent 480 seconds, or 8 minutes, ago. The growing id keeps
    // alerts of the same sender and text apart.
    std::shared_ptr<CAlert> Add(const std::shared_ptr<BUDDY_::CItem>& contact, const std::wstring& text,
                                std::uint64_t receivedAgo, std::uint64_t sentBefore = 0,
                                const std::wstring& author = L"") {
        return m_queue.Add(contact, author, text, ++m_id, Ago(receivedAgo + sentBefore), Ago(receivedAgo), 1, -1, "",
                           "", "");
    }
    // Users and channels share the one model lock of the fixture.
    std::shared_ptr<BUDDY_::CBuddy> User(const std::wstring& name) {
        return std::make_shared<BUDDY_::CBuddy>(name, m_lock);
    }
    std::shared_ptr<BUDDY_::CChannel> Channel(const std::wstring& name) {
        return std::make_shared<BUDDY_::CChannel>(name, 0, m_lock);
    }

    // The window made and shown with the newest alert.
    HWND Show() {
        // A second Show in a test replaces the dialog object, so the window of the first must be
        // gone by then.
        m_dialog.emplace(&m_client, nullptr, &m_queue, [this] { OnRemoved(); });
        const HWND hwnd = m_ui.Create([this] { return m_dialog->Create(nullptr); }, true);
        m_ui.OnUi([&] {
            m_dialog->ShowFirst();
            ShowWindow(hwnd, SW_SHOW);
        });
        // Press names no window, so the focus is put into this one for the keys that follow.
        m_ui.Focus(hwnd, kMessage);
        return hwnd;
    }
    // Runs inside the dialog's own handler, so it may only note the state and post the rest. The
    // count is read when the posted call runs, not now; with alerts left the window stays.
    void OnRemoved() {
        ++m_removals;
        m_windowAtRemoval = IsWindow(*m_dialog);
        m_dispatch->Post([this] {
            if (m_queue.GetCount() == 0) {
                DestroyWindow(*m_dialog);
            }
        });
    }
    // True only if all three show. False may mean that just one is hidden, so a test for hidden
    // controls asks for each by itself.
    bool ArrowsShown(HWND hwnd) {
        return m_ui.IsVisible(hwnd, kPrevious) && m_ui.IsVisible(hwnd, kNext) && m_ui.IsVisible(hwnd, kCounter);
    }

    BUDDY_::ModelLock m_lock = std::make_shared<THREAD_MISC::CLock>();
    CucooClock m_clock;
    test::RecordingClient m_client;
    // Declared before the dialog, which keeps a pointer to it and must be destroyed first.
    CCallAlertQueue m_queue;
    int m_id = 0;
    int m_removals = 0;
    // Whether the window still existed when the dialog reported the last removal.
    bool m_windowAtRemoval = false;
    std::optional<CReceivedCallAlertDlg> m_dialog;
    test::UiHarness m_ui;  // after the dialog, so that its window goes first
    std::optional<kit::UiThread> m_dispatch;
};

TEST_F(ReceivedCallAlertDlgTest, OneAlertShowsNoCounterAndSeveralArePagedThroughWithWrapAround) {
    Add(User(L"bob"), L"older", 120);
    const HWND hwnd = Show();
    EXPECT_FALSE(m_ui.IsVisible(hwnd, kPrevious));
    EXPECT_FALSE(m_ui.IsVisible(hwnd, kNext));
    EXPECT_FALSE(m_ui.IsVisible(hwnd, kCounter));
    EXPECT_EQ(m_ui.Text(hwnd, kMessage), L"older");
    EXPECT_EQ(m_ui.Text(hwnd), L"You have pending alerts!");
    EXPECT_EQ(m_ui.Text(hwnd, kAccept), L"Talk");
    EXPECT_EQ(m_ui.Text(hwnd, kReject), L"Skip");
    EXPECT_EQ(m_ui.Text(hwnd, kPrevious), L"\u00ab");
    EXPECT_EQ(m_ui.Text(hwnd, kNext), L"\u00bb");

    Add(User(L"carol"), L"newer", 60);
    // The newer alert goes in front: 60 seconds old against 120.
    m_ui.OnUi([this] { m_dialog->ShowFirst(); });
    struct Step {
        int button;  // 0: as shown
        std::wstring counter;
        std::wstring message;
    };
    // The newest alert is number 1. Next on 2 / 2 wraps to 1 / 2, and Previous on 1 / 2 wraps to 2
    // / 2, so both ends are crossed in both directions.
    const Step steps[] = {
        {0, L"1 / 2", L"newer"},         {kNext, L"2 / 2", L"older"},     {kNext, L"1 / 2", L"newer"},
        {kPrevious, L"2 / 2", L"older"}, {kPrevious, L"1 / 2", L"newer"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(::testing::Message() << "button " << step.button);
        if (step.button != 0) {
            m_ui.Click(hwnd, step.button);
        }
        EXPECT_TRUE(ArrowsShown(hwnd));
        EXPECT_EQ(m_ui.Text(hwnd, kCounter), step.counter);
        EXPECT_EQ(m_ui.Text(hwnd, kMessage), step.message);
    }
}

// The sent time shows when it lay more than two minutes before the arrival; the minute's refresh shows any delay.
TEST_F(ReceivedCallAlertDlgTest, TheAgeShowsTheSentTimeOfALateAlertAndTheMinutesRefreshShowsAnyDelay) {
    Add(User(L"bob"), L"late", 300, 180);
    const HWND hwnd = Show();
    EXPECT_EQ(m_ui.Text(hwnd, kAge), L"5 minutes ago (sent 8 minutes ago)");

    // The queue is emptied directly, so the dialog reports no removal and the window stays for the
    // next alert.
    m_queue.Clear();
    Add(User(L"carol"), L"a minute on its way", 300, 60);
    m_ui.OnUi([this] { m_dialog->ShowFirst(); });
    EXPECT_EQ(m_ui.Text(hwnd, kAge), L"5 minutes ago");
    // The delay of one minute is under the limit and was left out at first. A minute later the
    // arrival is 360 seconds back and the sending 420, which gives 6 and 7 minutes.
    ASSERT_TRUE(m_ui.RunFor(60000));
    EXPECT_EQ(m_ui.Text(hwnd, kAge), L"6 minutes ago (sent 7 minutes ago)");
}

TEST_F(ReceivedCallAlertDlgTest, AnEmptyAlertShowsTheSendersDefaultAndTheCaptionNamesItsAuthor) {
    const auto news = Channel(L"news");
    // The empty text makes the window choose its own, and the author differs from the contact, as
    // for a message in a channel.
    const auto alert = Add(news, L"", 60, 0, L"alice");
    alert->SetAuthorFullName(L"Alice A");
    const HWND hwnd = Show();
    EXPECT_EQ(m_ui.Text(hwnd, kMessage), L"Orvan me now!");
    EXPECT_EQ(m_ui.Text(hwnd, kCaption), L"Alice A > news writes:");
    // With SS_NOPREFIX a "&" in a name is drawn as it is, not taken as the mark of a mnemonic.
    EXPECT_NE(m_ui.OnUi([&] { return GetWindowLongPtr(GetDlgItem(hwnd, kCaption), GWL_STYLE); }) & SS_NOPREFIX, 0);

    // Without any language the built-in texts stand.
    m_client.SetResult<&CClient::GetLanguage>(nullptr);
    // The alert was never answered, so it is still queued and Show presents the same one again,
    // this time without a language.
    m_ui.OnUi([this] { DestroyWindow(*m_dialog); });
    const HWND bare = Show();
    EXPECT_EQ(m_ui.Text(bare, kMessage), L"Orvan me!");
    EXPECT_EQ(m_ui.Text(bare, kCaption), L"Alice A > news writes:");
    EXPECT_EQ(m_ui.Text(bare), L"You've got some pending alerts!");
}

TEST_F(ReceivedCallAlertDlgTest, TalkOnADisconnectedChannelsAlertConnectsAndSelectsIt) {
    const auto news = Channel(L"news");
    // Accepting has to connect the channel first; otherwise there would be no ConnectChannel call
    // to look at.
    news->SetConnected(false);
    Add(news, L"come in", 60, 0, L"alice");
    const HWND hwnd = Show();
    m_ui.Click(hwnd, kAccept);
    // An ASSERT, since the arguments of the last call can be read only if there was one.
    ASSERT_EQ(m_client.Calls<&CClient::ConnectChannel>(), 1u);
    const auto [channel, connect, password] = m_client.LastArgs<&CClient::ConnectChannel>();
    EXPECT_EQ(channel, news);
    EXPECT_TRUE(connect);
    EXPECT_EQ(password, "");
    EXPECT_TRUE(news->IsConnected());
    ASSERT_EQ(m_client.Calls<&CClient::ActivateContact>(), 1u);
    EXPECT_EQ(std::get<0>(m_client.LastArgs<&CClient::ActivateContact>()), news);
    EXPECT_EQ(m_queue.GetCount(), 0);
}

// The last alert answered: the window lives through its handler and goes by the posted request.
TEST_F(ReceivedCallAlertDlgTest, AnsweringTheLastAlertDestroysTheWindowOnlyAfterItsHandler) {
    // Both buttons remove the alert, so each round starts with an empty queue, a new alert and a
    // new dialog.
    for (const int button : {kAccept, kReject}) {
        SCOPED_TRACE(::testing::Message() << "button " << button);
        m_removals = 0;
        Add(User(L"bob"), L"call me", 60);
        const HWND hwnd = Show();
        m_ui.Click(hwnd, button);
        EXPECT_EQ(m_removals, 1);
        // The window was alive during the report, yet is gone once the posted call has run.
        EXPECT_TRUE(m_windowAtRemoval);
        EXPECT_FALSE(m_ui.OnUi([&] { return IsWindow(hwnd); }));
    }
}

TEST_F(ReceivedCallAlertDlgTest, AnAlertRemovedElsewhereIsNotAnsweredAndSkipStillHidesTheWindow) {
    const auto bob = User(L"bob");
    const auto alert = Add(bob, L"call me", 60);
    Add(User(L"carol"), L"older", 120);
    const HWND hwnd = Show();
    // Taken out behind the dialog's back, so the window still shows bob's alert while only carol's
    // is queued.
    ASSERT_TRUE(m_queue.Remove(alert));
    m_ui.Click(hwnd, kAccept);
    EXPECT_TRUE(m_ui.IsVisible(hwnd));
    EXPECT_EQ(m_client.Calls<&CClient::ActivateContact>(), 0u);
    // Return does no more than the button did: the window stays.
    m_ui.Press(VK_RETURN);
    EXPECT_TRUE(m_ui.IsVisible(hwnd));
    m_ui.Click(hwnd, kReject);
    EXPECT_FALSE(m_ui.IsVisible(hwnd));
    // What is left is carol's alert; Skip did not drop it in place of the missing one. No removal
    // is reported, as the dialog removed nothing.
    EXPECT_EQ(m_queue.GetCount(), 1);
    EXPECT_EQ(m_removals, 0);
}

// Escape and the window manager's close put the alert off; only Skip drops it.
TEST_F(ReceivedCallAlertDlgTest, EscapeAndTheCloseBoxHideTheWindowAndKeepTheAlert) {
    Add(User(L"bob"), L"call me", 60);
    const HWND hwnd = Show();
    m_ui.Press(VK_ESCAPE);
    EXPECT_FALSE(m_ui.IsVisible(hwnd));
    EXPECT_EQ(m_queue.GetCount(), 1);

    // The hidden window is used again: ShowFirst fills it and ShowWindow brings it back, as in
    // Show.
    m_ui.OnUi([&] {
        m_dialog->ShowFirst();
        ShowWindow(hwnd, SW_SHOW);
    });
    m_ui.OnUi([&] { SendMessage(hwnd, WM_CLOSE, 0, 0); });
    EXPECT_FALSE(m_ui.IsVisible(hwnd));
    // A destroyed window would not be visible either, so its existence is asked for separately.
    EXPECT_TRUE(m_ui.OnUi([&] { return IsWindow(hwnd); }));
    EXPECT_EQ(m_queue.GetCount(), 1);
    EXPECT_EQ(m_removals, 0);
}

}  // namespace
