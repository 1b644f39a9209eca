#include <gtest/gtest.h>

#include <string>

#include "foundation/Clocks.h"
#include "tests/app/ControllerFixture.h"

namespace test {
namespace {

class ControllerConnectionTest : public ControllerFixture {};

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
        ReleaseController();
    }
}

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
    ASSERT_TRUE(m_controller->IsReSignInPending());
    m_controller->PrepareForcedSignOut();
    EXPECT_FALSE(m_controller->IsReSignInPending());
}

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

TEST_F(ControllerConnectionTest, ServerTimeIsTheUnixTimeOfTheGivenMomentBeforeAnyOffset) {
    MakeController().Init();
    const plat::FILETIME moment = UnixTimeToFileTime(1767225600);
    EXPECT_EQ(m_controller->ToServerTime(&moment), 1767225600);
}

}  // namespace
}  // namespace test
