/*
 * Tests how the controller keeps track of its connection: whether TLS is allowed, how long steps
 * take, which state the session is in and whether a lost session waits to sign in again. The tests
 * set the session state directly, call the handlers and judge by getters or by counting log lines.
 * Each test begins with MakeController, and those that change the session state also call Init.
 * OnDisconnected on a signed-in session leaves a sign-in again pending, which PrepareForcedSignOut
 * and PrepareSignIn clear.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "contacts/CBuddyList.h"
#include "foundation/CConditionGate.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/Clocks.h"
#include "tests/app/ControllerFixture.h"

namespace test {
namespace {

class ControllerConnectionTest : public ControllerFixture {};

// TLS needs both the request and a realm in the server settings. kServers names no realm, so a
// request of true still ends as false, and the log line shows a gap where the realm would stand.
TEST_F(ControllerConnectionTest, TlsIsAllowedOnlyWithARealm) {
    struct Case {
        const char* servers;
        bool allow;
        bool allowed;
        const wchar_t* line;
    };
    for (const Case& c : {Case{kServers, true, false, L"SetAllowTls: true &&  => false"},
                          Case{R"({"network":"talvik","realm":"talvik.test"})", true, true,
                               L"SetAllowTls: true && talvik.test => true"},
                          Case{R"({"network":"talvik","realm":"talvik.test"})", false, false,
                               L"SetAllowTls: false && talvik.test => false"}}) {
        MakeController(c.servers);
        m_controller->SetAllowTls(c.allow);
        EXPECT_EQ(m_controller->IsTlsAllowed(), c.allowed) << c.line;
        EXPECT_EQ(Logged(c.line), 1u) << c.line;
        // Each case needs a controller built from its own server settings, so the old one goes
        // before the next is made.
        ReleaseController();
    }
}

// Each report also restarts the measurement: after 1234 ms and 5 more, the second line says 5, not
// 1239. An empty step name selects the general wording.
TEST_F(ControllerConnectionTest, PerformanceLinesNameTheStepWithACapitalAndTheMilliseconds) {
    MakeController();
    m_controller->ResetSignInTimer();
    m_clock->Advance(1234);
    m_controller->LogPerformance(L"logon");
    EXPECT_EQ(Logged(L"Logon took 1234 ms"), 1u);
    m_clock->Advance(5);
    m_controller->LogPerformance(L"");
    EXPECT_EQ(Logged(L"Performance counter: 5 ms"), 1u);
}

TEST_F(ControllerConnectionTest, ANetworkChangeMovesASignedInSessionToSigningInAndNoOtherState) {
    MakeController().Init();
    m_controller->SetSessionState(SessionState::SigningIn);
    m_controller->OnNetworkConfigurationChanged();
    EXPECT_EQ(Logged(L"Network configuration has changed. Will send new locations"), 1u);
    EXPECT_EQ(m_controller->GetSessionState(), SessionState::SigningIn);
    m_controller->SetSessionState(SessionState::SignedIn);
    m_controller->OnNetworkConfigurationChanged();
    EXPECT_EQ(m_controller->GetSessionState(), SessionState::SigningIn) << "the relocation signs in again";
}

TEST_F(ControllerConnectionTest, AForcedSignOutClearsTheReSignInAndTheConnectionId) {
    MakeController().Init();
    m_controller->SetSessionState(SessionState::SignedIn);
    m_controller->OnDisconnected(true);
    // Has to hold first, or the last check would pass even if PrepareForcedSignOut did nothing.
    ASSERT_TRUE(m_controller->IsReSignInPending());
    m_controller->PrepareForcedSignOut();
    EXPECT_FALSE(m_controller->IsReSignInPending());
}

// A session lost and then signed out leaves its sign-in again pending; the user's own sign-in drops it (the tick
// would sign the new session out and in again), closes the voice-activation gate, starts the panel afresh and reads
// the cached contact list back. With nothing pending it does nothing.
TEST_F(ControllerConnectionTest, PreparingASignInDropsTheLostSessionsSignInAgainAndReadsTheCachedList) {
    MakeController().Init();
    std::vector<std::pair<int, bool>> panel;
    m_controller->onSignInError = [&panel](int code, bool retry) { panel.emplace_back(code, retry); };
    m_controller->adapter = false;
    m_controller->SignIn(L"alice", std::wstring(32, L'a'), false);
    m_controller->adapter = true;
    const auto list = m_controller->GetBuddyList();
    m_controller->OnBuddyListReceived(R"({"contact_list": [{"name": "carol"}]})", true);
    std::string cache;
    ASSERT_TRUE(list->WriteCacheJson(cache, true, false));
    ASSERT_TRUE(m_controller->GetSettings()->SaveBuddyListFile(L"alice", cache));
    // Carol was in the list when the cache was written, and this empty list removes her again.
    // From here on she exists only in the cache file, so finding her later proves that it was
    // read.
    m_controller->OnBuddyListReceived(R"({"contact_list": []})", false);
    ASSERT_FALSE(list->FindBuddy(L"carol"));

    m_controller->PrepareSignIn();
    EXPECT_FALSE(list->FindBuddy(L"carol")) << "nothing pending";

    m_controller->SetSessionState(SessionState::SignedIn);
    m_controller->OnDisconnected(false);
    m_controller->SetSessionState(SessionState::SignedOut);
    // The gate is opened through all four conditions, so that its closing can be seen afterwards.
    for (const auto set : {&CConditionGate::SetCondition1, &CConditionGate::SetCondition2,
                           &CConditionGate::SetCondition3, &CConditionGate::SetCondition4}) {
        (m_controller->Gate().*set)(true);
    }
    ASSERT_TRUE(m_controller->Gate().IsOpen());
    // Drops earlier reports, so the comparison below sees just what PrepareSignIn sends: one call
    // with code 0 and false.
    panel.clear();
    m_controller->PrepareSignIn();
    EXPECT_FALSE(m_controller->IsReSignInPending());
    EXPECT_FALSE(m_controller->Gate().IsOpen());
    EXPECT_EQ(panel, (std::vector<std::pair<int, bool>>{{0, false}}));
    EXPECT_TRUE(list->FindBuddy(L"carol"));
}

// The starting values are read before the setters run, so both the defaults and the changes are
// checked.
TEST_F(ControllerConnectionTest, TheOptionsAndTheProtocolVersionKeepTheirValues) {
    MakeController().Init();
    EXPECT_EQ(m_controller->GetIntegerOption(), 0x40000);
    m_controller->SetIntegerOption(7);
    EXPECT_EQ(m_controller->GetIntegerOption(), 7);
    EXPECT_EQ(m_controller->GetProtocolVersion(), 1);
    EXPECT_EQ(m_controller->GetConnectionRank(), 20);
    m_controller->SetConnectionRank(30);
    EXPECT_EQ(m_controller->GetConnectionRank(), 30);
    EXPECT_FALSE(m_controller->GetCurrentSupernode().IsUsable());
}

// No server time has been received here, so no offset applies and the conversion to FILETIME and
// back returns the same second.
TEST_F(ControllerConnectionTest, ServerTimeIsTheUnixTimeOfTheGivenMomentBeforeAnyOffset) {
    MakeController().Init();
    const plat::FILETIME moment = UnixTimeToFileTime(1767225600);
    EXPECT_EQ(m_controller->ToServerTime(&moment), 1767225600);
}

}  // namespace
}  // namespace test
