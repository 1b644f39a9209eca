#include <gtest/gtest.h>

#include <memory>

#include "net/CDispatcher.h"
#include "tests/app/ServiceControllerFixture.h"

namespace test {
namespace {

// Alice and bob signed in at the local service, each with a controller of its own.
class ControllerDeliveryTest : public ServiceControllerFixture {
protected:
    void SetUp() override {
        m_bob = std::make_unique<TestController>(Servers());
        m_bob->GetLog()->AddDevice(m_sink);
        m_bob->InitSettingsAndLanguage();
        m_bob->Init();
        ASSERT_TRUE(m_bob->SignIn(L"bob", PasswordText("b"), false));
        ASSERT_TRUE(SignInAs(L"alice", "a"));
        ASSERT_TRUE(RunUntilState([this] { return m_bob->GetSessionState() != 3; }));
        ASSERT_EQ(State(), 2);
        ASSERT_EQ(m_bob->GetSessionState(), 2);
    }

    // Bob goes before the service, as alice does.
    void TearDown() override {
        EXPECT_TRUE(OnLayer([this] {
            m_bob->StopNetworkAndExecutors();
            m_bob.reset();
        }));
    }

    std::unique_ptr<TestController> m_bob;
};

// Without keep-alives towards the supernode the link never learns that datagrams get through and refuses to send
// them; without a link that counts as active the self-check signs the user out and in again after a minute.
TEST_F(ControllerDeliveryTest, SignedInLinksKeepAliveOverUdpAndStayActive) {
    Ticks(70);
    EXPECT_EQ(State(), 2);
    EXPECT_EQ(Logged(L"Dispatcher self-check: inactivity detected"), 0u);
    EXPECT_EQ(Logged(L"Dispatcher self-check: instant failure, start relogin"), 0u);
    EXPECT_TRUE(m_controller->GetSocketDispatcher()->IsUdpReliable());
    EXPECT_TRUE(m_bob->GetSocketDispatcher()->IsUdpReliable());
}

}  // namespace
}  // namespace test
