#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "commands/CNetworkChannelGetList.h"
#include "contacts/CBuddyList.h"
#include "contacts/CChannel.h"
#include "session/CNetworkSubscribe.h"
#include "tests/app/ServiceControllerFixture.h"

namespace test {
namespace {

// Alice lists the channel "ops". The login server, the first load server, answers the channel list with "news" and
// "ops", "ops" moderated, and the administrators request with the owner "bob".
std::string Service(int protocolVersion) {
    return R"({"network": "talvik", "dispatch_account": "dispatch", "logon": {"v": )" +
           std::to_string(protocolVersion) + R"(},
        "accounts": [{"name": "alice", "password": "a", "channels": ["ops"]}], "channels": ["ops"],
        "load_servers": [{"channel_list": {"channel_list": ["news", "ops"], "moderator": ["ops"]},
                          "channel_admin_details": {"owner": "bob"}}]})";
}

class ControllerChannelRequestsTest : public ServiceControllerFixture {
protected:
    explicit ControllerChannelRequestsTest(int protocolVersion = 1)
        : ServiceControllerFixture(Service(protocolVersion)) {}

    void SignIn() {
        ASSERT_TRUE(SignInAs(L"alice", "a"));
        ASSERT_EQ(State(), SessionState::SignedIn);
    }

    std::shared_ptr<BUDDY_::CChannel> Channel(const std::wstring& name) const {
        return std::dynamic_pointer_cast<BUDDY_::CChannel>(m_controller->GetBuddyList()->FindMultiUserItem(name));
    }

    // Pushes the status of "ops" as the dispatch account does and runs until the channel shows `code`.
    void PushOpsStatus(const std::string& status, int code, const std::string& members = {}) {
        ASSERT_FALSE(m_service->Supernode()
                         .PushToUser("alice", m_service->Pushes().ChannelStatus("ops", status, 3, members))
                         .empty());
        ASSERT_TRUE(RunUntilState([&] { return Channel(L"ops")->GetStatusCode() == code; }));
    }

    std::size_t Asked(const std::string& command) const { return m_service->Login().Requests(command); }
    // Whether the channel list fetched at the sign-in has been applied (it gives "ops" the role 3).
    bool ChannelListApplied() {
        return RunUntilState([&] { return Channel(L"news") && Channel(L"ops")->GetRole() == 3; });
    }
};

TEST_F(ControllerChannelRequestsTest, WithProtocolOneTheSupernodeSignInFetchesTheUsersChannels) {
    SignIn();
    EXPECT_EQ(m_controller->Posted<CNetworkChannelGetList>(), 1u);
    ASSERT_TRUE(ChannelListApplied());
    EXPECT_EQ(Channel(L"news")->GetRole(), 1);
    EXPECT_EQ(Asked("channel_list"), 1u);
}

class ControllerChannelRequestsV2Test : public ControllerChannelRequestsTest {
protected:
    ControllerChannelRequestsV2Test() : ControllerChannelRequestsTest(2) {}
};

TEST_F(ControllerChannelRequestsV2Test, WithProtocolTwoTheSubscriptionNamesTheChannelsAndNoListIsFetched) {
    SignIn();
    EXPECT_EQ(m_controller->Posted<CNetworkChannelGetList>(), 0u);
}

// Only a rise to moderator or above while the channel stays online asks; coming online with a role asks nothing.
// The pushes follow the sign-in's channel list, whose later arrival would set the list's role again.
TEST_F(ControllerChannelRequestsTest, ARoleRiseToAdministratorFetchesTheChannelsAdministrators) {
    SignIn();
    ASSERT_TRUE(ChannelListApplied());
    PushOpsStatus("online", 2, R"("role":4)");
    ASSERT_EQ(Channel(L"ops")->GetRole(), 2);
    PushOpsStatus("online", 2, R"("role":128)");
    ASSERT_TRUE(RunUntilState([&] { return Channel(L"ops")->GetOwnerUser() == L"bob"; }));
    EXPECT_EQ(Channel(L"ops")->GetRole(), 4);
    EXPECT_EQ(Asked("channel_admin_details"), 1u);
}

// Ten seconds after a gateway's channel went offline the tick connects it again: with protocol 1 a subscription.
TEST_F(ControllerChannelRequestsTest, AGatewaysChannelThatWentOfflineIsConnectedAgainTenSecondsLater) {
    m_controller->gateway = true;
    SignIn();
    PushOpsStatus("online", 2);
    PushOpsStatus("offline", 0);
    const std::size_t subscriptions = m_controller->Posted<CNetworkSubscribe>();
    Ticks(9);
    EXPECT_EQ(m_controller->Posted<CNetworkSubscribe>(), subscriptions);
    Ticks(1);
    EXPECT_EQ(m_controller->Posted<CNetworkSubscribe>(), subscriptions + 1);
    EXPECT_TRUE(Channel(L"ops")->IsConnected());
}

}  // namespace
}  // namespace test
