/*
 * Runs sign-ins against the fixture's service and checks the state they end in, the error kept and
 * the time set for the next attempt. SignInAs returns true once the attempt has settled, whether
 * it succeeded or failed, so the tests check State() after it. Tests of the retry rules skip the
 * service: they force SigningIn and call SignInFailed themselves. The retry delay grows from
 * failure to failure on the same controller and is rewound by a successful sign-in, so the order
 * of the failures in a test matters.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/Clocks.h"
#include "tests/app/ServiceControllerFixture.h"
#include "tests/support/VirtualTime.h"

namespace test {
namespace {

class ControllerSignInTest : public ServiceControllerFixture {};

TEST_F(ControllerSignInTest, ASignInReachesSignedInWithTheUsersHistoryAndTheStoredStatus) {
    // The history belongs to the signed-in user, so there is none before the sign-in; the next
    // test shows that a failed one leaves none either.
    EXPECT_FALSE(m_controller->GetHistoryManager());
    ASSERT_TRUE(SignInAs(L"alice", "a"));
    EXPECT_EQ(State(), SessionState::SignedIn);
    EXPECT_EQ(Logged(L"SignIn ok"), 1u);
    EXPECT_TRUE(m_controller->GetHistoryManager());
    EXPECT_TRUE(m_controller->GetGallery());
    EXPECT_TRUE(*m_controller->GetOptimist());
    EXPECT_EQ(m_controller->GetStatusCode(), 2);
    EXPECT_EQ(m_controller->GetLastSignInError(), 0);
}

TEST_F(ControllerSignInTest, AWrongPasswordFailsWithTwoAndIsNotTriedAgain) {
    m_controller->SetAutoSignInEnabled(true);
    ASSERT_TRUE(SignInAs(L"alice", "wrong"));
    EXPECT_EQ(State(), SessionState::SignedOut);
    EXPECT_EQ(m_controller->GetLastSignInError(), 2);
    EXPECT_FALSE(m_controller->GetHistoryManager());
    // Automatic sign-in is on and 60 seconds exceed the longest retry delay of 30, so a planned
    // retry would have shown by now.
    Ticks(60);
    EXPECT_EQ(State(), SessionState::SignedOut);
    EXPECT_EQ(Logged(L"SignInFailed: ["), 1u) << "no second attempt";
}

TEST_F(ControllerSignInTest, RetriedFailuresWaitFiveTenTwentyThenThirtySecondsUntilASupernodeAcceptsTheSignIn) {
    // The delay doubles from 5 to 20; 40 would follow but is cut to 30, and the second 30 shows
    // that it stays there.
    for (const int delay : {5, 10, 20, 30, 30}) {
        // Every failure leaves the session signed out, so the state is set again for the next one.
        m_controller->SetSessionState(SessionState::SigningIn);
        m_controller->SignInFailed(1, "");
        // An exact comparison works because the virtual clock stands still between the failure and
        // this line.
        EXPECT_EQ(m_controller->GetNextAutoSignInTime(), GetTickCount64Ms() + delay * 1000u) << delay;
        EXPECT_EQ(m_controller->GetLastSignInError(), 1);
        EXPECT_EQ(State(), SessionState::SignedOut);
    }
    ASSERT_TRUE(SignInAs(L"alice", "a"));
    ASSERT_EQ(State(), SessionState::SignedIn);
    m_controller->SignInFailed(1, "");
    EXPECT_EQ(m_controller->GetNextAutoSignInTime(), GetTickCount64Ms() + 5000u) << "rewound by the success";
}

// The first attempt fails for real, so that no attempt is still on its way when the ticks start.
TEST_F(ControllerSignInTest, TheTickSignsInAgainWhenTheRetryIsDue) {
    m_controller->SetAutoSignInEnabled(true);
    m_service->RefuseSubscriptions("wrong supernode");
    ASSERT_TRUE(SignInAs(L"alice", "a"));
    ASSERT_EQ(State(), SessionState::SignedOut);
    ASSERT_EQ(m_controller->GetNextAutoSignInTime(), GetTickCount64Ms() + 5000u);
    // The service accepts again before the first tick, so the retry can succeed.
    m_service->RefuseSubscriptions("");
    // After three ticks 2000 ms of the 5000 are left and nothing starts; after the fourth 1000 are
    // left, which is when the tick makes its attempt.
    Ticks(3);
    EXPECT_EQ(State(), SessionState::SignedOut);
    Ticks(1);
    EXPECT_NE(State(), SessionState::SignedOut) << "one second ahead of the five";
    ASSERT_TRUE(RunUntilState([this] { return State() == SessionState::SignedIn; }));
}

TEST_F(ControllerSignInTest, CancelReconnectEndsAPendingRetryAndEnablesThePanelsInputsAgain) {
    // Records the calls in order, so that back() is what the panel was told last. The second value
    // keeps the inputs disabled while a retry is pending, although no sign-in is running.
    struct Panel : controller::ClientViews {
        void SetSignInProgress(bool signingIn, bool keepInputsDisabled) override {
            progress.emplace_back(signingIn, keepInputsDisabled);
        }
        std::vector<std::pair<bool, bool>> progress;
    } panel;
    m_controller->SetViews(&panel);
    m_controller->SetAutoSignInEnabled(true);
    m_controller->SetSessionState(SessionState::SigningIn);
    m_controller->SignInFailed(1, "");
    ASSERT_EQ(panel.progress.back(), std::make_pair(false, true)) << "the retry is pending";
    m_controller->CancelReconnect();
    EXPECT_EQ(panel.progress.back(), std::make_pair(false, false));
    Ticks(60);
    EXPECT_EQ(State(), SessionState::SignedOut);
    // The failure above was made by hand, so any logon the service had seen would come from a
    // retry.
    EXPECT_TRUE(m_service->Login().LogonRequests().empty()) << "no logon after the cancel";
    // The panel is a local object and the controller outlives it, so it is detached before the
    // test returns.
    m_controller->SetViews(nullptr);
}

TEST_F(ControllerSignInTest, ACancelledSignInFailsWithTwentyEightWhateverTheCode) {
    m_controller->SetSessionState(SessionState::SigningIn);
    m_controller->CancelSignIn();
    // The cancel outranks the code passed in: 1 becomes 28. Handling the failure also clears the
    // flag.
    m_controller->SignInFailed(1, "");
    EXPECT_EQ(m_controller->GetLastSignInError(), 28);
    EXPECT_FALSE(m_controller->IsSignInCancelled()) << "the next sign-in starts uncancelled";
}

TEST_F(ControllerSignInTest, OnlyTheWrongSupernodeIsTriedAgainAtOnceAndAHostFailureWithoutOtherHostsWaitsAsAnyOther) {
    struct Case {
        int code;
        const char* text;
        std::uint64_t delayMs;
    };
    // The rows share one controller, so their order matters. The first is due at once and uses up
    // no step of the delay, so the second still gets 5000. The third has the right text but code
    // 1, so it waits 10000: code and text must both match. The fourth takes the next step, 20000.
    for (const Case& c : {Case{9, "wrong supernode", 0}, Case{9, "Failed to locate available supernode", 5000},
                          Case{1, "wrong supernode", 10000}, Case{8, "", 20000}}) {
        m_controller->SetSessionState(SessionState::SigningIn);
        m_controller->SignInFailed(c.code, c.text);
        EXPECT_EQ(m_controller->GetNextAutoSignInTime(), GetTickCount64Ms() + c.delayMs) << c.code << c.text;
    }
}

TEST_F(ControllerSignInTest, ASupernodeThatRefusesTheSignInEndsItWithNineAndARetry) {
    m_service->RefuseSubscriptions("wrong supernode");
    ASSERT_TRUE(SignInAs(L"alice", "a"));
    EXPECT_EQ(State(), SessionState::SignedOut);
    EXPECT_EQ(m_controller->GetLastSignInError(), 9);
    // A refusal sent by the service ends in the five-second wait, not in the immediate retry that
    // the same words get when handed to SignInFailed with code 9.
    EXPECT_EQ(m_controller->GetNextAutoSignInTime(), GetTickCount64Ms() + 5000u);
}

TEST_F(ControllerSignInTest, SignOutEndsTheSessionAndStoresTheAccount) {
    EXPECT_FALSE(m_controller->SignOut()) << "nothing to sign out of";
    ASSERT_TRUE(SignInAs(L"alice", "a"));
    ASSERT_EQ(State(), SessionState::SignedIn);
    EXPECT_TRUE(m_controller->SignOut());
    // SignOut only begins the sign-out; the signed-out state comes later, so it has to be waited
    // for.
    EXPECT_EQ(State(), SessionState::SigningOut);
    ASSERT_TRUE(RunUntilState([this] { return State() == SessionState::SignedOut; }));
    EXPECT_EQ(m_controller->GetStatusCode(), 0);
    EXPECT_EQ(m_controller->GetLastSignInError(), 0);
    // Only the current status drops to 0. The stored one keeps 2 for the next sign-in.
    EXPECT_EQ(m_controller->GetStoredStatus().code, 2);
    EXPECT_EQ(m_controller->GetSettings()->GetUsername(), L"alice");
    // 40 seconds are longer than the longest retry delay.
    Ticks(40);
    EXPECT_EQ(State(), SessionState::SignedOut) << "a sign-out is not retried";
}

TEST_F(ControllerSignInTest, SignInAgainWhileSignedInSwitchesTheAccountOnceTheSignOutHasCompleted) {
    ASSERT_TRUE(SignInAs(L"alice", "a"));
    ASSERT_EQ(State(), SessionState::SignedIn);
    // The new account is held back while the old session ends, so the name changes only with the
    // second sign-in.
    EXPECT_TRUE(m_controller->SignInAgain(L"bob", PasswordText("b")));
    EXPECT_EQ(State(), SessionState::SigningOut);
    EXPECT_EQ(m_controller->GetUsername(), "alice") << "still alice's session until it has ended";
    ASSERT_TRUE(
        RunUntilState([this] { return State() == SessionState::SignedIn && m_controller->GetUsername() == "bob"; }));
    EXPECT_EQ(Logged(L"SignIn ok"), 2u);
}

TEST_F(ControllerSignInTest, ASignOutWithAReasonIsReportedAsThatFailure) {
    ASSERT_TRUE(SignInAs(L"alice", "a"));
    // A sign-out with a code goes straight to signed out without a SignOut call; the code becomes
    // the last error and the text goes to the log.
    m_controller->OnSignedOut(13, "kicked");
    EXPECT_EQ(State(), SessionState::SignedOut);
    EXPECT_EQ(m_controller->GetLastSignInError(), 13);
    EXPECT_EQ(Logged(L"]/kicked"), 1u);
}

// Headless there is no dialog to ask with: an alert that asks is not sent.
TEST_F(ControllerSignInTest, ACallAlertThatAsksFindsNoDialogHeadlessAndCountsAsCancelled) {
    ASSERT_TRUE(SignInAs(L"alice", "a"));
    ASSERT_EQ(State(), SessionState::SignedIn);
    const auto list = m_controller->GetBuddyList();
    const auto bob = list->NewBuddy(L"bob");
    list->AddItem(bob);
    m_controller->SendCallAlert(bob, L"ring", "", true);
    EXPECT_EQ(m_controller->PostageCount(), 0u);
    m_controller->SendCallAlert(bob, L"ring", "", false);
    // bob has no known location, so an alert that really goes out leaves this line. It serves as
    // the trace of the second call, and a count of one proves that the first left none.
    constexpr const wchar_t* kAttempt = L"NCA: no locations for contact bob";
    ASSERT_TRUE(RunUntilState([this, kAttempt] { return Logged(kAttempt) > 0; })) << "the alert that did not ask";
    EXPECT_EQ(Logged(kAttempt), 1u) << "one alert went out";
}

}  // namespace
}  // namespace test
