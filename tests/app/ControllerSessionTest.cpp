/*
 * Drives a controller's session state through sign-in, timeouts, inactivity and channel
 * resubscription. The fixture makes and initialises the controller; a test then either calls
 * SignIn or forces a state with SetSessionState, which reaches that state without a logon. Time is
 * virtual: Ticks runs the controller's periodic work at one second a tick, while advancing m_clock
 * directly moves the time alone. Results are read from the session state, the last sign-in error,
 * the settings and the number of matching log lines.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/Clocks.h"
#include "tests/app/ControllerFixture.h"
#include "tests/support/VirtualTime.h"

namespace test {
namespace {

// The digest text the settings keep as the password: 32 characters.
const std::wstring kPassword = L"0c9669ec677a29edba9daea8a68227df";

class ControllerSessionTest : public ControllerFixture {
protected:
    ControllerSessionTest() { MakeController().Init(); }
};

TEST_F(ControllerSessionTest, SignInRefusesWhatCannotBeAnAccountAndLeavesTheSessionSignedOut) {
    struct Case {
        std::wstring name;
        std::wstring password;
        bool automatic;
        bool adapter;
        int error;
    };
    // Two rows end with error 0 although SignIn returns false: "echo" and "voices" are refused
    // without being a failure. The rows with 5 cover a name of 65 characters, passwords of 31 and
    // 33 characters and a blank name. Without an adapter the code depends on who asked: 34 for an
    // automatic sign-in, 33 for the user's own.
    const Case cases[] = {
        {L"echo", kPassword, false, true, 0},
        {L"voices", kPassword, false, true, 0},
        {std::wstring(65, L'a'), kPassword, false, true, 5},
        {L"alice", kPassword.substr(1), false, true, 5},
        {L"alice", kPassword + L"0", false, true, 5},
        {L"   ", kPassword, false, true, 5},
        {L"alice", kPassword, true, false, 34},
        {L"alice", kPassword, false, false, 33},
    };
    for (const Case& c : cases) {
        m_controller->adapter = c.adapter;
        // Every row starts from an error of 0, so the code read below is the one its own SignIn
        // left.
        m_controller->SignInFailed(0, "");
        EXPECT_FALSE(m_controller->SignIn(c.name, c.password, c.automatic)) << c.name.size();
        EXPECT_EQ(m_controller->GetLastSignInError(), c.error) << c.name.size();
        EXPECT_EQ(m_controller->GetSessionState(), SessionState::SignedOut);
    }
    // The four rows with error 5 share this one text, even the two where the password is at fault.
    // The two rows without an adapter share the other.
    EXPECT_EQ(Logged(L"]/Empty username"), 4u);
    EXPECT_EQ(Logged(L"]/No internet connection"), 2u);
}

TEST_F(ControllerSessionTest, AnEchoSignInChangesNothingButTheStoredAccount) {
    // The blanks are trimmed before the name is compared and stored. The account is written even
    // though the call returns false, so false does not mean that the settings are unchanged.
    EXPECT_FALSE(m_controller->SignIn(L" echo ", kPassword, false));
    EXPECT_EQ(m_controller->GetSettings()->GetUsername(), L"echo");
    EXPECT_EQ(m_controller->GetSettings()->GetPassword(), kPassword);
    EXPECT_EQ(m_controller->GetSessionState(), SessionState::SignedOut);
}

TEST_F(ControllerSessionTest, ASixtyFourCharacterNameSignsInTrimmedAndMovesTheSessionToSigningIn) {
    // 64 is the longest name accepted; the table above refuses 65.
    const std::wstring name(64, L'b');
    EXPECT_TRUE(m_controller->SignIn(L"  " + name + L" ", kPassword, false));
    EXPECT_EQ(m_controller->GetSessionState(), SessionState::SigningIn);
    EXPECT_EQ(m_controller->GetSettings()->GetUsername(), name);
    EXPECT_EQ(m_controller->GetUsername(), std::string(64, 'b'));
    // The login text is the stored password digest itself, in narrow characters.
    EXPECT_EQ(m_controller->GetLoginText(), "0c9669ec677a29edba9daea8a68227df");
}

TEST_F(ControllerSessionTest, SignInWhileSignedInReturnsFalseAndChangesNothing) {
    m_controller->SetSessionState(SessionState::SignedIn);
    EXPECT_FALSE(m_controller->SignIn(L"carol", kPassword, false));
    EXPECT_EQ(m_controller->GetSessionState(), SessionState::SignedIn);
    EXPECT_NE(m_controller->GetSettings()->GetUsername(), L"carol");
}

TEST_F(ControllerSessionTest, TheAutomaticSignInComesTwentyNineSecondsAfterItWasSetThirtyAhead) {
    // With neither an adapter nor an account the attempt ends in 5, not 34, so the account is
    // checked before the adapter.
    m_controller->adapter = false;
    m_controller->SetAutoSignInEnabled(true);
    m_controller->SetNextAutoSignInTime(GetTickCount64Ms() + 30000);
    // After 28 ticks 2000 ms of the 30000 are left and nothing happens; after 29 there are 1000
    // left and the attempt is made.
    Ticks(28);
    EXPECT_EQ(m_controller->GetLastSignInError(), 0);
    Ticks(1);
    EXPECT_EQ(m_controller->GetLastSignInError(), 5) << "an attempt was made, with no account yet";
}

TEST_F(ControllerSessionTest, SixtyInactiveTicksLogOnceAndTheSixtyFirstStartsTheReSignIn) {
    m_controller->SetSessionState(SessionState::SignedIn);
    Ticks(29);
    EXPECT_EQ(Logged(L"Dispatcher self-check: inactivity detected"), 0u);
    // 29 and 31 make the sixtieth tick, which only logs. The re-sign-in needs one more tick
    // without activity.
    Ticks(31);
    EXPECT_EQ(Logged(L"Dispatcher self-check: inactivity detected"), 1u);
    EXPECT_FALSE(m_controller->IsReSignInPending());
    EXPECT_EQ(Logged(L"Connection problem"), 0u);
    Ticks(1);
    EXPECT_EQ(Logged(L"Dispatcher self-check: instant failure, start relogin"), 1u);
    EXPECT_EQ(Logged(L"Connection problem"), 1u);
    // The sign-out runs on the job runner's thread, which may have ended it already.
    const SessionState state = m_controller->GetSessionState();
    EXPECT_TRUE(state == SessionState::SigningOut || state == SessionState::SignedOut)
        << "signing out to sign in again: " << static_cast<int>(state);
    EXPECT_FALSE(m_controller->IsReSignInPending()) << "taken by the sign-out";
}

TEST_F(ControllerSessionTest, ASignInThatDoesNotFinishFailsWithOneAtTheSixtySeventhTick) {
    m_controller->SetSessionState(SessionState::SigningIn);
    // 66 ticks are the longest a sign-in may stay unfinished; the next one fails it with 1 and
    // signs the session out.
    Ticks(66);
    EXPECT_EQ(m_controller->GetSessionState(), SessionState::SigningIn);
    Ticks(1);
    EXPECT_EQ(m_controller->GetLastSignInError(), 1);
    EXPECT_EQ(m_controller->GetSessionState(), SessionState::SignedOut);
}

TEST_F(ControllerSessionTest, ACancelledSignInFailsWithTwentyEightAtTheNextTick) {
    m_controller->SetSessionState(SessionState::SigningIn);
    Ticks(5);
    // Cancelling only sets a flag; the tick acts on it. Six ticks in all are far below the 67 of
    // the timeout, so the failure can only come from the cancel.
    m_controller->CancelSignIn();
    EXPECT_TRUE(m_controller->IsSignInCancelled());
    Ticks(1);
    EXPECT_EQ(m_controller->GetLastSignInError(), 28);
    EXPECT_EQ(m_controller->GetSessionState(), SessionState::SignedOut);
}

TEST_F(ControllerSessionTest, AChannelConnectingForFifteenSecondsIsResubscribedAndNotBefore) {
    const auto channel = m_controller->GetBuddyList()->AddChannel(L"ops", 0, "", "");
    ASSERT_TRUE(channel);
    // Code 6 is the status for which the fifteen seconds are counted.
    channel->SetStatusInfo({L"", 6});
    m_controller->MarkChannelsChanged();
    // The clock is moved without ticks, so ResubscribeChannels runs just where the test calls it
    // and the limit can be met to the millisecond: 14999 is too early, 15000 is due.
    m_clock->Advance(14999);
    m_controller->ResubscribeChannels();
    EXPECT_TRUE(m_controller->IsChannelsChanged()) << "still waiting at 14999 ms";
    EXPECT_EQ(Logged(L"Resubscribing to ops"), 0u);
    m_clock->Advance(1);
    m_controller->ResubscribeChannels();
    EXPECT_EQ(Logged(L"Resubscribing to ops"), 1u);
    EXPECT_TRUE(m_controller->IsChannelsChanged()) << "the resubscription waits for the channel again";
}

TEST_F(ControllerSessionTest, WithoutChannelsTheChannelsChangedFlagClears) {
    m_controller->MarkChannelsChanged();
    m_controller->ResubscribeChannels();
    EXPECT_FALSE(m_controller->IsChannelsChanged());
}

TEST_F(ControllerSessionTest, TheSignedOutStateEmptiesTheOwnStatusAndTheSignedInStateRestoresTheStoredOne) {
    // The test sets no status itself: the 2 comes with the signed-in state, and the way through
    // signing out to signed out turns it into 0.
    m_controller->SetSessionState(SessionState::SignedIn);
    EXPECT_EQ(m_controller->GetStatusCode(), 2);
    m_controller->SetSessionState(SessionState::SigningOut);
    m_controller->SetSessionState(SessionState::SignedOut);
    EXPECT_EQ(m_controller->GetStatusCode(), 0);
}

}  // namespace
}  // namespace test
