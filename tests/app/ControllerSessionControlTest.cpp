/*
 * Signs a controller in at a test service, breaks the session in different ways and checks how it
 * ends or comes back. A kick leads to signed out; a dropped pipe leads to a reconnect on its own
 * thread, which either keeps the session or gives way to a full sign-in; a lost connection signs
 * in at the supernode again. Log lines and counters tell these outcomes apart, as the final state
 * is often the same. Threads and the loopback run in real time beside the virtual clock, so the
 * tests wait for conditions and not for fixed moments.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "contacts/CBuddyList.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/NetworkAddressText.h"
#include "net/CDispatcher.h"
#include "net/CNetworkLocation.h"
#include "session/CSnManager.h"
#include "tests/app/ServiceControllerFixture.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/service/ServiceEnvelopes.h"
#include "tests/support/service/ServiceMessage.h"

namespace test {
namespace {

constexpr const wchar_t* kReconnectStarted = L"OnReconnectRequired: EFS_Reconnecting, starting reconnect proc";
// The fixture's own sign-in writes this line once. A count of 1 therefore means the first session
// at the supernode still stands, and 2 that there was a second sign-in.
constexpr const wchar_t* kConnected = L"Connected to supernode [";
constexpr int kBusy = 3;

// A signed-in controller whose connection the service breaks, or whose link reports trouble of its own.
class ControllerSessionControlTest : public ServiceControllerFixture {
protected:
    // A fatal assertion cannot be used in a constructor, so a failed sign-in is only recorded
    // here.
    ControllerSessionControlTest() { EXPECT_TRUE(SignInAs(L"alice", "a")); }

    // Runs the tick once a second until `done` holds; false after `seconds`.
    bool TickUntil(const std::function<bool()>& done, int seconds = 60) {
        // `done` is asked before each tick and once more at the end, so a condition that already
        // holds costs no tick and one met by the last tick still counts. It may be asked again
        // after it held, so it has to give the same answer twice.
        for (int i = 0; i < seconds && !done(); ++i) {
            Ticks(1);
        }
        return done();
    }
    // The requests of `command` that the supernode received, in order.
    std::vector<ServiceMessage> Requests(const std::string& command) const {
        std::vector<ServiceMessage> requests;
        for (const ServiceMessage& message : m_service->Supernode().Received()) {
            // Raw messages are skipped before their command is asked for. The result holds copies,
            // so a list taken earlier does not change when more requests arrive.
            if (!message.raw && CommandOf(message) == command) {
                requests.push_back(message);
            }
        }
        return requests;
    }
    bool HasPipe() const {
        // Without a dispatcher there is no pipe either, so the answer is false and not a crash.
        const auto link = m_controller->GetSocketDispatcher();
        return link && link->HasPipe();
    }
};

TEST_F(ControllerSessionControlTest, AKickFromAnotherSignInOfTheAccountEndsSignedOutWithThirteen) {
    ASSERT_EQ(State(), SessionState::SignedIn);
    ASSERT_TRUE(m_service->Kick("alice"));
    // The push may still be on its way through the loopback, which the clock cannot see: each tick waits for it.
    ASSERT_TRUE(
        TickUntil([this] { return Eventually([this] { return Logged(L"Signing out: kicked by") == 1; }, 1000); }));
    ASSERT_TRUE(TickUntil([this] { return State() == SessionState::SignedOut; }));
    EXPECT_EQ(m_controller->GetLastSignInError(), 13);
    EXPECT_GE(m_controller->transmissionEnds.load(), 1);
}

TEST_F(ControllerSessionControlTest, ADroppedPipeIsReconnectedOnItsOwnThreadAndTheSessionStaysSignedIn) {
    ASSERT_TRUE(HasPipe());
    // Signing in may already have ended a transmission, so only an increase over this value
    // counts.
    const int ends = m_controller->transmissionEnds;
    ASSERT_TRUE(m_service->DropPipe("alice"));
    // The first number in the log line is the outcome: 1 for this reconnect, 0 for the refused one
    // in the next test.
    ASSERT_TRUE(RunUntilState([this] { return Logged(L"OnReconnectFinished 1 0") == 1; }));
    EXPECT_EQ(Logged(kReconnectStarted), 1u);
    EXPECT_EQ(State(), SessionState::SignedIn);
    EXPECT_EQ(m_controller->keptSessions.load(), 1) << "signed in again as a reconnect that kept the session";
    EXPECT_GT(m_controller->transmissionEnds.load(), ends);
    EXPECT_TRUE(HasPipe()) << "the reconnect's connection is the new pipe";
    EXPECT_EQ(Logged(kConnected), 1u) << "no second sign-in at the supernode";
    const auto reconnects = Requests("reconnect");
    ASSERT_EQ(reconnects.size(), 1u);
    EXPECT_NE(reconnects.front().connection, 0) << "on a TCP connection of its own";
    // What the session sends next goes on that connection.
    const std::size_t statuses = Requests("status_update").size();
    // A change of status is used because it makes the session send a request whose connection the
    // supernode records.
    m_controller->SetStatus(CStatusRecord{L"", kBusy}, true, true);
    ASSERT_TRUE(RunUntilState([&] { return Requests("status_update").size() > statuses; }));
    EXPECT_EQ(Requests("status_update").back().connection, reconnects.front().connection);
}

TEST_F(ControllerSessionControlTest, ADroppedPipeThatCannotBeReconnectedIsSignedInAgain) {
    SubscriptionCommands::Answer refusal;
    refusal.reply = SubscriptionCommands::Reply::Error;
    // The refusal is set before the pipe drops, so the first reconnect already meets it.
    m_service->Subscriptions().SetAnswer("reconnect", refusal);
    ASSERT_TRUE(m_service->DropPipe("alice"));
    ASSERT_TRUE(RunUntilState([this] { return Logged(L"OnReconnectFinished 0 0") == 1; }));
    // The refusing supernode left the list; the automatic sign-in logs on again and is handed it anew.
    ASSERT_TRUE(TickUntil([this] { return Logged(kConnected) == 2 && State() == SessionState::SignedIn; }));
    EXPECT_TRUE(HasPipe());
    // The session came back through a full sign-in, so none was counted as kept.
    EXPECT_EQ(m_controller->keptSessions.load(), 0);
}

TEST_F(ControllerSessionControlTest, ASecondReconnectRequestWhileOneRunsOnlyLogsTheNestedState) {
    m_controller->OnReconnectRequired();
    // No clock runs between the two calls, so the first reconnect is still under way when the
    // second is asked for.
    m_controller->OnReconnectRequired();
    EXPECT_EQ(Logged(L"Nested OnReconnectRequired skipped! Current state 1"), 1u);
    EXPECT_EQ(Logged(kReconnectStarted), 1u);
    // The log text stops before the outcome, so the reconnect may succeed or fail here; what
    // counts is that it finishes once and the session ends up signed in.
    ASSERT_TRUE(
        RunUntilState([this] { return Logged(L"OnReconnectFinished ") == 1 && State() == SessionState::SignedIn; }));
}

TEST_F(ControllerSessionControlTest, AControllerReleasedWhileAReconnectRunsWaitsForItsThread) {
    m_controller->OnReconnectRequired();
    // The controller is released right after this check, without a clock step, so the reconnect it
    // has just started is still open.
    ASSERT_EQ(Logged(kReconnectStarted), 1u);
    // The reconnect's thread may not report into the controller once it is gone: the sanitizers would tell.
    ReleaseController();
    EXPECT_FALSE(m_controller);
}

TEST_F(ControllerSessionControlTest, ALostConnectionSignsInAtTheSupernodeAgainUnlessASignInJobRuns) {
    m_controller->sessionJob = true;
    m_controller->OnConnectionLost();
    EXPECT_EQ(Logged(L"Already in sign in process"), 1u);
    // Half a minute passes so that a sign-in begun with a delay would show as a second connection
    // line.
    ASSERT_TRUE(RunFor(*m_clock, 30000));
    EXPECT_EQ(Logged(kConnected), 1u) << "nothing but the log line";

    m_controller->sessionJob = false;
    m_controller->OnConnectionLost();
    ASSERT_TRUE(RunUntilState([this] { return Logged(kConnected) == 2; }));
    ASSERT_TRUE(RunUntilState([this] { return State() == SessionState::SignedIn; }));
    // The count is still 1, so the second call took the other path and did not stop at the running
    // job.
    EXPECT_EQ(Logged(L"Already in sign in process"), 1u);
}

TEST_F(ControllerSessionControlTest, AFailedReconnectSignsInAgainThroughTheRunner) {
    // Reports the failure directly, without breaking the pipe, so the test covers only what the
    // controller does with the result.
    m_controller->OnReconnectFinished(false, false, false, 0, 0);
    ASSERT_TRUE(RunUntilState([this] { return Logged(kConnected) == 2; }));
    ASSERT_TRUE(RunUntilState([this] { return State() == SessionState::SignedIn; }));
    EXPECT_EQ(m_controller->keptSessions.load(), 0) << "a full sign-in, not a kept session";
}

TEST_F(ControllerSessionControlTest, AReconnectAsksForTheContactListOnlyWhenTheSupernodesVersionDiffers) {
    // The stored version is 5. A reported 5 asks for nothing, while 6 and 0 each ask once: any
    // difference counts, not only a newer version.
    struct Case {
        std::int64_t version;
        std::size_t requests;
    };
    m_controller->GetBuddyList()->SetListTimestamp(5);
    for (const Case& c : {Case{5, 0}, Case{6, 1}, Case{0, 1}}) {
        SCOPED_TRACE(c.version);
        const std::size_t before = m_service->Login().Requests("get_buddy_list");
        const int kept = m_controller->keptSessions;
        m_controller->OnReconnectFinished(true, false, false, c.version, 0);
        // The session is counted as kept within the call, whether or not the list has to be
        // fetched.
        EXPECT_EQ(m_controller->keptSessions.load(), kept + 1);
        // The wait serves both expectations: a request has time to arrive, and an unwanted one has
        // time to show.
        ASSERT_TRUE(RunFor(*m_clock, 30000));
        EXPECT_EQ(m_service->Login().Requests("get_buddy_list"), before + c.requests);
        EXPECT_EQ(State(), SessionState::SignedIn);
    }
}

TEST_F(ControllerSessionControlTest, EveryWayOutOfTheSignedInStateEndsTransmissionFirst) {
    const std::function<void()> leaves[] = {
        [this] { m_controller->SignInFailed(1, ""); },
        [this] { m_controller->OnSignedOut(13, "kicked"); },
        [this] { m_controller->SignOut(); },
        [this] { m_controller->OnNetworkConfigurationChanged(); },
    };
    for (const auto& leave : leaves) {
        // The first way out uses the fixture's sign-in. Later rounds sign in again only if the
        // round before did not lead back to signed in by itself.
        if (State() != SessionState::SignedIn) {
            ASSERT_TRUE(SignInAs(L"alice", "a"));
        }
        ASSERT_EQ(State(), SessionState::SignedIn);
        const int ends = m_controller->transmissionEnds;
        leave();
        // No clock runs between leaving and these checks, so the state has changed and
        // transmission has ended by the time the call returns.
        EXPECT_NE(State(), SessionState::SignedIn);
        EXPECT_GT(m_controller->transmissionEnds.load(), ends);
        // Waits until no sign-in or sign-out is under way, so that the next round starts from a
        // settled state.
        ASSERT_TRUE(RunUntilState(
            [this] { return State() != SessionState::SigningOut && State() != SessionState::SigningIn; }));
    }
}

// Unlike the fixture above, this one does not sign in by itself, so the first logon the service
// sees is the one with the code.
class ControllerSignInWithCodeTest : public ServiceControllerFixture {};

TEST_F(ControllerSignInWithCodeTest, TheCodeGoesWithTheNextLogonOfTheStoredAccountOnly) {
    const auto settings = m_controller->GetSettings();
    // SignInWithCode takes only the code and a location; the account has to be in the settings
    // before it is called.
    settings->SetUsername(L"alice");
    settings->SetPassword(PasswordText("a"));
    ASSERT_TRUE(m_controller->SignInWithCode("424242", CNetworkLocation()));
    // Waits for the end of the attempt, not for success, so a refused logon fails at the next line
    // instead of running into the timeout.
    ASSERT_TRUE(RunUntilState([this] { return State() != SessionState::SigningIn; }));
    EXPECT_EQ(State(), SessionState::SignedIn);
    const auto withCode = m_service->Login().LogonRequests();
    ASSERT_FALSE(withCode.empty());
    EXPECT_NE(withCode.back().body.find(R"("2fa_code":"424242")"), std::string::npos) << withCode.back().body;

    ASSERT_TRUE(m_controller->SignOut());
    ASSERT_TRUE(RunUntilState([this] { return State() == SessionState::SignedOut; }));
    ASSERT_TRUE(SignInAs(L"alice", "a"));
    const auto after = m_service->Login().LogonRequests();
    // Without a new logon the last entry would still be the one with the code, so the list must
    // have grown before its last body is looked at.
    ASSERT_GT(after.size(), withCode.size());
    EXPECT_EQ(after.back().body.find("2fa_code"), std::string::npos) << "the code served one logon";
}

}  // namespace
}  // namespace test
