/*
 * Runs the call alert windows against a controller signed in at a local service, once for an alert
 * that arrives and once for one that is sent. The received case pushes an alert through the
 * service, waits until the controller's queue holds it, and then clicks in the window that shows
 * it. The sent case puts the dialog behind the controller's askCallAlert hook and reads what a
 * played channel peer was sent. The dispatcher that carries posted calls is made after sign-in and
 * must outlast the controller.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/controller/CCallAlertQueue.h"
#include "app/controller/ClientViews.h"
#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "foundation/Clocks.h"
#include "platform/input/VirtualKeys.h"
#include "platform/toolkit/controls/SystemClasses.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPos.h"
#include "platform/ui/WindowStyles.h"
#include "platform/ui/WindowTree.h"
#include "tests/app/ServiceControllerFixture.h"
#include "tests/support/TestKeys.h"
#include "tests/support/UiHarness.h"
#include "tests/support/service/ContentPushes.h"
#include "tests/support/service/PlayedPeer.h"
#include "ui/conversation/alerts/AlertWindowControls.h"
#include "ui/conversation/alerts/CReceivedCallAlertDlg.h"
#include "ui/conversation/alerts/CSendCallAlertDlg.h"
#include "ui/kit/thread/UiThread.h"

namespace test {
namespace {

using namespace plat;
using namespace conversation::alert_window;

constexpr int kLevelChoice = 1317;

// The contact the main window's contacts window would select.
class SelectingViews : public controller::ClientViews {
public:
    bool ActivateContact(const std::shared_ptr<BUDDY_::CItem>& item) override {
        selected = item;
        return true;
    }
    std::shared_ptr<BUDDY_::CItem> selected;
};

// Alice signed in at the local service with bob in her list; her alert windows run on this thread over her
// controller, as the main window runs them.
class CallAlertServiceTest : public ServiceControllerFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(SignInAs(L"alice", "a"));
        m_bob = m_controller->GetBuddyList()->FindBuddy(L"bob");
        ASSERT_TRUE(m_bob);
        // The contact gets the public half of the same key pair that the pushed alert is made
        // with, so both ends agree on bob's key.
        m_bob->SetPublicKey(PublicHalf(*m_bobKey));
        m_controller->SetViews(&m_views);
        RegisterSystemClasses();
        m_dispatcher = std::make_unique<kit::UiThread>();
    }
    void TearDown() override {
        // Set here only if a test ended between creating its window and destroying it; a test that
        // destroys the window itself clears the handle.
        if (m_window) {
            DestroyWindow(m_window);
        }
        // The controller goes before the dispatcher, the reverse of SetUp, so the dispatcher still
        // exists while the controller is released.
        ReleaseController();
        m_dispatcher.reset();
    }

    CCallAlertQueue& Alerts() const { return *m_controller->GetCallAlertQueue(); }

    std::shared_ptr<Crypt::CRsa> m_bobKey = SharedKeyPair(1024);
    std::shared_ptr<BUDDY_::CBuddy> m_bob;
    SelectingViews m_views;
    std::unique_ptr<kit::UiThread> m_dispatcher;
    HWND m_window = nullptr;
};

TEST_F(CallAlertServiceTest, BobsAlertShowsInTheWindowWithHisNameAndTalkSelectsHim) {
    // The alert's time is the local clock moved by the controller's server time offset, so it is
    // stated in the service's time.
    const std::string cid = m_service->Supernode().PushToUser(
        "alice",
        {ContentPushes::Alert(1, GetUnixTime() + m_controller->GetServerTimeOffset(), R"("message":"call me")"), "bob",
         m_bobKey});
    ASSERT_FALSE(cid.empty()) << "alice is reachable";
    // The window is made only once the alert is in the queue, so that ShowFirst has one to show.
    ASSERT_TRUE(RunUntilState([this] { return Alerts().GetCount() == 1; }));

    CReceivedCallAlertDlg window(m_controller.get(), nullptr, &Alerts(), {});
    m_window = window.Create(nullptr);
    ASSERT_NE(m_window, nullptr);
    window.ShowFirst();
    ShowWindow(m_window, SW_SHOW);
    RunQueueUntilIdle(m_window);
    EXPECT_EQ(GetWindowText(GetDlgItem(m_window, kCaption)), m_bob->GetDisplayName() + L" writes:");
    EXPECT_EQ(GetWindowText(GetDlgItem(m_window, kMessage)), L"call me");

    const HWND talk = GetDlgItem(m_window, kAccept);
    input::Click(talk, input::Middle(talk));
    RunQueueUntilIdle(m_window);
    EXPECT_EQ(m_views.selected, m_bob);
    // One click has three effects: the contact is selected through the views, the alert leaves the
    // queue and the window goes out of sight.
    EXPECT_EQ(Alerts().GetCount(), 0);
    EXPECT_FALSE(IsWindowVisible(m_window));
    DestroyWindow(m_window);
    m_window = nullptr;
}

// The dialog runs modally inside the send, driven from a call posted into its loop as a user would: the second
// level chosen and Enter pressed.
TEST_F(CallAlertServiceTest, TheSendDialogsSecondLevelReachesTheChannelAsLevelThree) {
    PlayedPeer channel{"news", SharedKeyPair(1024)};
    m_service->Supernode().AddPeer(channel);
    const auto list = m_controller->GetBuddyList();
    const auto news = list->NewChannel(L"news");
    news->SetLocations({channel.UdpLocation(5)});
    news->SetStatusInfo({L"", 2});
    list->AddItem(news);

    // Returning false tells the controller that the user cancelled; text and level are written
    // only after OK.
    m_controller->askCallAlert = [this](const std::shared_ptr<BUDDY_::CItem>& item, std::wstring& text, bool&,
                                        int& level) {
        CSendCallAlertDlg dialog(m_controller.get(), nullptr, item);
        // Posted before DoModal, which does not return until the dialog closes. The dialog is
        // turned into a window handle only when the call runs, as it has no window yet at this
        // point.
        m_dispatcher->Post([&dialog] {
            SetFocus(GetDlgItem(dialog, kLevelChoice));
            input::Press(VK_DOWN);
            input::Press(VK_RETURN);
        });
        if (dialog.DoModal(nullptr) != IDOK) {
            return false;
        }
        text = dialog.GetResultText();
        level = dialog.GetLevel();
        return true;
    };
    // Sent straight to the channel once the relay's keep-alive has shown that datagrams get through.
    ASSERT_TRUE(RunUntilState([this] { return Logged(L"receiving RL keep-alive") > 0; }));
    m_controller->SendCallAlert(news, L"", "", true);
    ASSERT_TRUE(RunUntilState([&] { return !channel.BodiesOf("channel_alert").empty(); }));
    const std::string body = channel.BodiesOf("channel_alert")[0];
    EXPECT_NE(body.find(R"("message":"")"), std::string::npos) << body;
    // The level sent is 3 although the choice is second in the list. The closing brace in the
    // searched text keeps a value such as 30 from matching.
    EXPECT_NE(body.find(R"("level":3})"), std::string::npos) << body;
}

}  // namespace
}  // namespace test
