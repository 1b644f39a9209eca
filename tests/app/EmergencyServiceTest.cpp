/*
 * Runs emergencies through a whole signed-in controller: the test service pushes commands to
 * alice, the controller turns them into records, history events and calls on its views, and the
 * tests poll for the result. A push is not handled by the time it returns, so a test first waits
 * for a state such as an opened window and only then checks the rest. The views count calls over
 * the whole test, across sign-outs too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>

#include "app/controller/CEmergencyData.h"
#include "app/controller/CEmergencyManager.h"
#include "app/controller/ClientViews.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "foundation/ProcessFlags.h"
#include "history/CHistoryChannelMgmt.h"
#include "history/CHistoryManager.h"
#include "history/CLocationHistoryItem.h"
#include "tests/app/ServiceControllerFixture.h"

namespace test {
namespace {

// Alice lists the channel "ops", on which her network raises emergencies.
constexpr const char* kService = R"({"network": "talvik", "dispatch_account": "dispatch",
    "accounts": [{"name": "alice", "password": "a", "channels": ["ops"], "emergency_channel": "ops"}],
    "channels": ["ops"]})";

// Counts what the controller asks of the windows about emergencies.
class EmergencyViews : public controller::ClientViews {
public:
    void OnEmergencyStarted(const std::shared_ptr<CEmergencyData>& /*emergency*/) override { ++started; }
    int OpenEmergencyDialog(const std::shared_ptr<CEmergencyData>& /*emergency*/) override {
        ++windows;
        return 0;
    }
    void OnEmergencyEnded(const std::shared_ptr<CEmergencyData>& /*emergency*/, bool quiet) override {
        ++ended;
        // Keeps the flag of the latest end only, so after several ends it tells whether the last
        // one left no emergency.
        noneLeft = quiet;
    }
    // Answers at once with the preset choice: true leaves the emergencies, false stays.
    bool ShowEmergencyList() override { return leave; }

    // Atomic, so that a test can poll them whichever thread the controller calls from.
    std::atomic<int> started{0};
    std::atomic<int> windows{0};
    std::atomic<int> ended{0};
    std::atomic<bool> noneLeft{false};
    // What the user chooses in the list.
    std::atomic<bool> leave{false};
};

// Alice signed in, headless, as the business edition; the service pushes the emergency commands in the channel's
// name as the network's dispatch account, and keeps the running ones for "get_emergencies".
class EmergencyServiceTest : public ServiceControllerFixture {
protected:
    EmergencyServiceTest() : ServiceControllerFixture(kService) {
        // The edition is a flag of the process and not of the controller, so the destructor sets
        // it back for the tests that follow.
        SetBusinessEdition(true);
        m_controller->SetViews(&m_views);
    }
    ~EmergencyServiceTest() override {
        // The controller holds a pointer to m_views, which is destroyed before the base fixture,
        // so it has to be released here.
        ReleaseController();
        SetBusinessEdition(false);
    }

    void SetUp() override { ASSERT_TRUE(SignInAs(L"alice", "a")); }

    // Gives null when the list has no such item or the item is not a channel.
    std::shared_ptr<BUDDY_::CChannel> Ops() const {
        return std::dynamic_pointer_cast<BUDDY_::CChannel>(m_controller->GetBuddyList()->FindMultiUserItem(L"ops"));
    }
    // A failed ASSERT leaves only this helper. The test itself is marked as failed but runs on to
    // its next wait.
    void Push(const std::string& body) { ASSERT_FALSE(m_service->PushEmergencyCommand("alice", body).empty()); }
    void PushOpsOnline() {
        ASSERT_FALSE(
            m_service->Supernode().PushToUser("alice", m_service->Pushes().ChannelStatus("ops", "online", 2)).empty());
    }
    std::size_t Active() const { return m_controller->GetEmergencyManager()->GetActiveEmergencies().size(); }
    // Whether alice's history holds the emergency's event `code`.
    bool HasEvent(int code) {
        // Events are stored some time after the call that causes them, so this polls. While there
        // is no history manager the item list stays empty and the poll goes on.
        return RunUntilState([&] {
            HistoryItemList items;
            if (const auto history = m_controller->GetHistoryManager()) {
                history->FindByEmergencyId("em-1", items);
            }
            return std::any_of(items.begin(), items.end(), [&](const auto& item) {
                const auto event = std::dynamic_pointer_cast<CHistoryChannelMgmt>(item);
                return event && event->GetAction() == code;
            });
        });
    }

    // The four commands carry the same emergency id, which is what joins the alert and the
    // location to the started record.
    static constexpr const char* kStart =
        R"({"command":"emergency_start","channel":"ops","author":"carol","emergency_id":"em-1"})";
    static constexpr const char* kAlert =
        R"({"command":"channel_alert","channel":"ops","author":"carol","id":7,"message":"help","emergency_id":"em-1"})";
    static constexpr const char* kLocation = R"({"command":"send_location","channel":"ops","author":"carol","id":8,
        "latitude":60.17,"longitude":24.94,"rgl":"the harbour","emergency_id":"em-1"})";
    static constexpr const char* kEnd =
        R"({"command":"emergency_end","channel":"ops","author":"carol","emergency_id":"em-1"})";

    EmergencyViews m_views;
};

TEST_F(EmergencyServiceTest, AnEmergencyOnTheChannelIsRecordedJoinedWithItsMediaAndEnded) {
    ASSERT_TRUE(Ops());
    Push(kStart);
    Push(kAlert);
    Push(kLocation);
    // The window needs the alert together with the location, so once it is counted all three
    // pushes have been handled and the record can be checked without further waits.
    ASSERT_TRUE(RunUntilState([&] { return m_views.windows == 1; }));
    EXPECT_TRUE(HasEvent(13));
    EXPECT_EQ(m_views.started, 1);
    const auto sounds = m_controller->Sounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 8), 1) << "the emergency sound";
    const auto record = m_controller->GetCurrentEmergency();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->GetAuthor(), "carol");
    EXPECT_EQ(record->GetChannel(), Ops());
    ASSERT_TRUE(record->GetLocation());
    EXPECT_EQ(record->GetLocation()->GetTypeText(), L"the harbour");
    EXPECT_TRUE(record->GetCallAlert());
    EXPECT_EQ(Logged(L"Emergency em-1 of carol started"), 1u);

    Push(kEnd);
    ASSERT_TRUE(RunUntilState([&] { return m_views.ended == 1; }));
    EXPECT_TRUE(m_views.noneLeft);
    EXPECT_EQ(Active(), 0u);
    EXPECT_TRUE(HasEvent(14));
    EXPECT_EQ(m_views.windows, 1);

    // Asked for by its id once it ended, the alert is rebuilt from the stored items.
    m_controller->ShowEmergency("em-1");
    EXPECT_EQ(m_views.windows, 2);
    const auto rebuilt = m_controller->GetCurrentEmergency();
    // The ended record is no longer known to the manager, so a new object is built; author,
    // channel, location and alert must all be found again from the history.
    ASSERT_NE(rebuilt, record);
    EXPECT_EQ(rebuilt->GetAuthor(), "carol");
    EXPECT_EQ(rebuilt->GetChannel(), Ops());
    EXPECT_TRUE(rebuilt->GetLocation());
    EXPECT_TRUE(rebuilt->GetCallAlert());
    // Nothing is stored under this id, so there is nothing to rebuild and the window count stays
    // at 2.
    m_controller->ShowEmergency("em-unknown");
    EXPECT_EQ(m_views.windows, 2);
}

// Leave in the list dialog leaves every active emergency; Stay none.
TEST_F(EmergencyServiceTest, LeavingInTheListEndsEveryActiveEmergency) {
    Push(kStart);
    Push(R"({"command":"emergency_start","channel":"ops","author":"dave","emergency_id":"em-2"})");
    ASSERT_TRUE(RunUntilState([&] { return Active() == 2; }));
    // The preset choice is still to stay, so this first showing must change nothing.
    m_controller->ShowEmergencyList();
    EXPECT_EQ(Active(), 2u);
    m_views.leave = true;
    m_controller->ShowEmergencyList();
    EXPECT_EQ(Active(), 0u);
    // Both emergencies end in the one call, and the flag checked next is that of the second end.
    EXPECT_EQ(m_views.ended, 2);
    EXPECT_TRUE(m_views.noneLeft);
    EXPECT_TRUE(HasEvent(15));
}

// The session's end ends the emergency in the windows; the channel coming online after the next sign-in fetches the
// running emergencies, which brings it back with its alert window.
TEST_F(EmergencyServiceTest, AnEmergencyStillRunningAtTheNextSignInComesBack) {
    Push(kStart);
    Push(kLocation);
    // Waits for the location as well, because the last check of the test expects it to come back
    // from alice's history in the next session.
    ASSERT_TRUE(RunUntilState([&] { return Active() == 1 && m_controller->GetCurrentEmergency()->GetLocation(); }));
    m_controller->SignOut();
    ASSERT_TRUE(RunUntilState([&] { return State() == SessionState::SignedOut; }));
    EXPECT_EQ(m_views.ended, 1) << "the session's end";
    EXPECT_EQ(Active(), 0u);

    ASSERT_TRUE(SignInAs(L"alice", "a"));
    // The sign-in alone does not bring the emergency back here; the channel's online status sets
    // off the request for the running ones.
    PushOpsOnline();
    // The window count spans both sessions. In the first one the emergency had a location but no
    // alert and opened no window, so the single window is the one requested for the fetched
    // emergency.
    ASSERT_TRUE(RunUntilState([&] { return Active() == 1 && m_views.windows == 1; }));
    // One start for each session: the pushed one and the one taken from the reply.
    EXPECT_EQ(m_views.started, 2);
    EXPECT_EQ(Logged(L"EmergencyManager: notify about the existing emergency em-1 / carol"), 1u);
    const auto record = m_controller->GetEmergencyManager()->FindEmergency("em-1");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->GetChannel(), Ops());
    EXPECT_TRUE(RunUntilState([&] { return record->GetLocation() != nullptr; })) << "its stored location";
}

}  // namespace
}  // namespace test
