#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "net/CDispatcher.h"
#include "tests/app/TwoUserFixture.h"

namespace test {
namespace {

using ControllerDeliveryTest = TwoUserFixture;

// Without keep-alives towards the supernode the link never learns that datagrams get through and refuses to send
// them; without a link that counts as active the self-check signs the user out and in again after a minute.
TEST_F(ControllerDeliveryTest, SignedInLinksKeepAliveOverUdpAndStayActive) {
    Ticks(70);
    EXPECT_EQ(State(), SessionState::SignedIn);
    EXPECT_EQ(Logged(L"Dispatcher self-check: inactivity detected"), 0u);
    EXPECT_EQ(Logged(L"Dispatcher self-check: instant failure, start relogin"), 0u);
    EXPECT_TRUE(m_controller->GetSocketDispatcher()->IsUdpReliable());
    EXPECT_TRUE(m_bob->GetSocketDispatcher()->IsUdpReliable());
}

// The status of the sign-in goes to the supernode on the pipe, and again once datagrams pass; it brings each the
// other's presence with an address to reach it at.
TEST_F(ControllerDeliveryTest, EachSeesTheOtherOnlineWithALocationOnceDatagramsPass) {
    ASSERT_TRUE(TickUntilArrived([this] { return SeesOnline(*m_controller, L"bob") && SeesOnline(*m_bob, L"alice"); }));
    EXPECT_EQ(State(), SessionState::SignedIn);
}

// A dropped pipe is reconnected without a new sign-in, and texts go both ways as before. The supernode holds the
// contact list alice has, so that the reconnect fetches none.
TEST_F(ControllerDeliveryTest, AfterADroppedPipeIsReconnectedTextsGoBothWays) {
    ASSERT_TRUE(TickUntilArrived([this] { return SeesOnline(*m_controller, L"bob") && SeesOnline(*m_bob, L"alice"); }));
    m_controller->GetBuddyList()->SetListTimestamp(5);
    m_service->Subscriptions().SetReconnectTimes(5, 0);
    ASSERT_TRUE(m_service->DropPipe("alice"));
    ASSERT_TRUE(RunUntilState([this] { return Logged(L"OnReconnectFinished 1 0") == 1; }));
    ASSERT_EQ(m_controller->keptSessions.load(), 1);
    ASSERT_TRUE(m_controller->GetSocketDispatcher()->HasPipe());

    m_bob->SendTextMessage(m_bob->GetBuddyList()->FindBuddy(L"alice"), L"Are you back?", "");
    ASSERT_TRUE(TickUntilArrived([this] { return !m_controller->ReceivedTexts().empty(); }));
    EXPECT_EQ(m_controller->ReceivedTexts(), std::vector<std::wstring>{L"Are you back?"});
    m_controller->SendTextMessage(m_controller->GetBuddyList()->FindBuddy(L"bob"), L"I am", "");
    ASSERT_TRUE(
        TickUntilArrived([this] { return !m_bob->ReceivedTexts().empty() && !m_controller->SentTexts().empty(); }));
    EXPECT_EQ(m_bob->ReceivedTexts(), std::vector<std::wstring>{L"I am"});
    EXPECT_EQ(m_controller->SentTexts(), std::vector<bool>{true});
    EXPECT_TRUE(TickUntilArrived([this] { return m_bob->SentTexts() == std::vector<bool>{true}; }));
    EXPECT_EQ(Logged(L"Connected to supernode ["), 2u) << "each signed in once at the supernode";
}

// Bob's client ends and starts again, with a key and a port of its own, while alice stays signed in: his new sign-in
// is told her presence again, and her next text reaches him and is reported delivered.
TEST_F(ControllerDeliveryTest, AfterTheRecipientRestartsTextsReachItAndAreReportedDelivered) {
    ASSERT_TRUE(TickUntilArrived([this] { return SeesOnline(*m_controller, L"bob") && SeesOnline(*m_bob, L"alice"); }));
    m_controller->SendTextMessage(m_controller->GetBuddyList()->FindBuddy(L"bob"), L"First", "");
    ASSERT_TRUE(TickUntilArrived([this] { return m_controller->SentTexts().size() == 1; }));
    StopBob();
    StartBob();
    ASSERT_TRUE(RunUntilState([this] { return m_bob->GetSessionState() != SessionState::SigningIn; }));
    ASSERT_TRUE(TickUntilArrived([this] { return SeesOnline(*m_bob, L"alice"); }));
    m_controller->SendTextMessage(m_controller->GetBuddyList()->FindBuddy(L"bob"), L"Second", "");
    ASSERT_TRUE(TickUntilArrived([this] { return m_controller->SentTexts().size() == 2; }));
    EXPECT_EQ(m_bob->ReceivedTexts(), std::vector<std::wstring>{L"Second"});
    EXPECT_EQ(m_controller->SentTexts(), (std::vector<bool>{true, true}));
}

}  // namespace
}  // namespace test
