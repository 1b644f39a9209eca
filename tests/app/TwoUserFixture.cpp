/*
 * Runs bob's controller beside the one the base fixture keeps for alice. SetUp starts bob first,
 * signs alice in, then waits for both sessions; TickUntilArrived and SeesOnline let tests wait for
 * what one user learns of the other.
 */
#include "tests/app/TwoUserFixture.h"

#include "contacts/CBuddy.h"
#include "contacts/CBuddyList.h"
#include "tests/support/VirtualTime.h"

namespace test {

void TwoUserFixture::SetUp() {
    StartBob();
    ASSERT_TRUE(SignInAs(L"alice", "a"));
    // SignIn only begins bob's sign-in. Leaving SigningIn may also mean failure, so both states
    // are checked afterwards.
    ASSERT_TRUE(RunUntilState([this] { return m_bob->GetSessionState() != SessionState::SigningIn; }));
    ASSERT_EQ(State(), SessionState::SignedIn);
    ASSERT_EQ(m_bob->GetSessionState(), SessionState::SignedIn);
}

void TwoUserFixture::StartBob() {
    m_bob = std::make_unique<TestController>(Servers());
    m_bob->GetLog()->AddDevice(m_sink);
    m_bob->InitSettingsAndLanguage();
    m_bob->Init();
    ASSERT_TRUE(m_bob->SignIn(L"bob", PasswordText("b"), false));
}

void TwoUserFixture::StopBob() {
    EXPECT_TRUE(OnLayer([this] {
        // Network and executors stop before the controller is released, both within one call on
        // the layer.
        m_bob->StopNetworkAndExecutors();
        m_bob.reset();
    }));
}

bool TwoUserFixture::TickUntilArrived(const std::function<bool()>& done, int ticks) {
    for (int tick = 0; tick < ticks; ++tick) {
        Ticks(1);
        m_bob->DispatcherSelfCheck();
        if (Eventually(done, 1000)) {
            return true;
        }
    }
    return false;
}

bool TwoUserFixture::SeesOnline(TestController& controller, const std::wstring& name) {
    const auto list = controller.GetBuddyList();
    const auto contact = list ? list->FindBuddy(name) : nullptr;
    return contact && contact->GetStatusCode() == 2 && !contact->GetLocations().empty();
}

}  // namespace test
