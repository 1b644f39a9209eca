#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "contacts/CBuddy.h"
#include "contacts/vocabulary/PresenceCodes.h"
#include "net/CLSManager.h"
#include "net/CRsa.h"
#include "net/CTcpConnectionWin32.h"
#include "session/CClientNode.h"
#include "session/CNetworkSigninHive.h"
#include "session/CNetworkStatusUpdate.h"
#include "session/CNetworkSupernodeReSignIn.h"
#include "session/CNetworkSupernodeSignIn.h"
#include "session/CPublicKeyQuery.h"
#include "tests/session/SessionJobTest.h"
#include "tests/support/service/LocalService.h"
#include "tests/support/service/ServiceEnvelopes.h"

namespace {

// Alice and bob list each other; the logon hands out one load server after the login server.
constexpr const char* kConfig = R"({"network": "talvik", "dispatch_account": "dispatch",
    "accounts": [{"name": "alice", "password": "a", "contacts": ["bob"]},
                 {"name": "bob", "password": "b", "contacts": ["alice"]}],
    "load_servers": [{}, {}]})";

// The status "away".
constexpr int kAway = 4;

// The MD5 hex of the passwords "a" and "b", as the clients keep them.
constexpr const char* kAlicesLoginText = "0cc175b9c0f1b6a831c399e269772661";
constexpr const char* kBobsLoginText = "92eb5ffee6ae2fec3ad71c777531578f";

// The whole local service in this process, as the controller's tests run it: alice signs in at its login server and
// subscribes at the supernode the logon hands out, on a link whose pushes reach her client node. Her own key is not
// the one the service registered for her, as for two sign-ins of one account.
class LocalServiceTest : public test::SessionJobTest {
protected:
    LocalServiceTest() : m_local(test::LocalService::Create(kConfig)), m_bob(m_list->NewBuddy(L"bob")) {
        m_list->AddItem(m_bob);
        m_login.UseServers(test::TcpLocationOf(m_local->LoginAddress(), 0), std::nullopt);
        auto key = std::make_shared<Crypt::CRsa>();
        key->LoadPublicKeyString(m_local->LoginKeyText());
        m_client.SetResult("GetLoginServerKey", key);
        m_client.SetResult("GetLoginText", std::string(kAlicesLoginText));
        m_client.SetResult("GetCurrentSupernode", test::UdpLocationOf(m_local->SupernodeUdpAddress()));
        m_client.On("GetPublicKey", [this](const std::string& name) {
            return CPublicKeyQuery(&m_client).GetByUserName(name, "talvik");
        });
        m_link = m_node.GetDispatcher();
        m_bobClient.SetResult("GetUsername", std::string("bob"));
        m_bobClient.SetResult("GetNetworkName", std::string("talvik"));
    }
    ~LocalServiceTest() override {
        StopLink(*m_bobLink);
        StopLink();
    }

    // The logon at the login server, then the subscription at the supernode it handed out.
    void SignIn() {
        SocketServerStart start = Parameters();
        start.subscription = &m_node;
        ASSERT_TRUE(StartLink(start));
        const auto hive = std::make_shared<CNetworkSigninHive>(&m_client, true, false, "", nullptr);
        ASSERT_EQ(RunHive(*hive), 0) << hive->GetErrorText();
        CNetworkSupernodeSignIn job(&m_client, m_link, true);
        RunJob(job);
        ASSERT_EQ(m_client.Calls("OnSignedInToSupernode"), 1u);
        ASSERT_TRUE(m_link->HasPipe());
    }

    // Alice's status, sent over UDP to the supernode as a signed-in client sends it.
    void SendStatus(int code) {
        m_link->RestartRlKeepAlive(test::UdpLocationOf(m_local->SupernodeUdpAddress()));
        AdvanceBy(kCycleMs);
        ASSERT_TRUE(WaitForLink([&] { return m_link->IsUdpReliable(); }));
        CNetworkStatusUpdate update(&m_client, m_link, CStatusRecord{L"", code});
        OnLayer([&update] { update.RunToCompletion(); });
    }

    // Bob on a link of his own, whose pipe first carries his status: what the service knows him by.
    void SignInBob() {
        SocketServerStart start = Parameters();
        start.userName = "bob";
        start.subscription = &m_bobSubscription;
        m_bobLink->SetNetworkName("talvik");
        ASSERT_TRUE(StartLink(*m_bobLink, start));
        auto pipe = std::make_shared<CTcpConnectionWin32>(&m_bobClient, false);
        const CNetworkLocation supernode = test::TcpLocationOf(m_local->SupernodeAddress(), 0);
        ASSERT_EQ(pipe->Connect(&supernode), ConnectionResult::Success);
        const std::string status =
            test::JsonEnvelope(R"({"command":"status_update","status":"online"})", "bob1", "r1", "bob");
        ASSERT_EQ(pipe->SendShared(BytesOf(status), status.size(), false, true), ConnectionResult::Success);
        m_bobLink->SetPipe(pipe, nullptr);
    }

    // The status updates about `user` that bob's link received.
    std::vector<std::string> BobsNewsOf(const std::string& user) {
        std::vector<std::string> statuses;
        for (const auto& command : m_bobSubscription.Commands()) {
            if (command.value["command"] == "status_update" && command.value["username"] == user) {
                statuses.push_back(command.value["status"].asString());
            }
        }
        return statuses;
    }

    bool StartLink(CDispatcher& link, const SocketServerStart& start) {
        const bool started = link.Start(start);
        EXPECT_TRUE(m_clock->WaitUntilIdle());
        return started;
    }
    using LinkTest::StartLink;

    std::unique_ptr<test::LocalService> m_local;
    std::shared_ptr<BUDDY_::CBuddy> m_bob;
    CClientNode m_node{&m_client, {}};
    test::RecordingClient m_bobClient;
    test::RecordingSubscription m_bobSubscription;
    std::shared_ptr<CDispatcher> m_bobLink = std::make_shared<CDispatcher>(&m_bobClient);
};

TEST_F(LocalServiceTest, EachOfTwoAccountsIsHandedAListNamingTheOtherAndTheLoadServers) {
    ASSERT_TRUE(StartLink());
    const struct {
        const char* user;
        const char* loginText;
        const char* listed;
    } cases[] = {{"alice", kAlicesLoginText, R"("name":"bob")"}, {"bob", kBobsLoginText, R"("name":"alice")"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        // Each account's client knows the login server alone: a sign-in races every server it knows, and the one
        // handed out to alice could otherwise answer bob first.
        m_login.servers->GetLoadServerManager()->ResetToLogin(false);
        m_client.SetResult("GetUsername", std::string(c.user));
        m_client.SetResult("GetLoginText", std::string(c.loginText));
        const auto hive = std::make_shared<CNetworkSigninHive>(&m_client, true, false, "", nullptr);
        ASSERT_EQ(RunHive(*hive), 0) << hive->GetErrorText();
        const auto [list, full] = m_client.LastArgs<std::string, bool>("OnBuddyListReceived");
        EXPECT_NE(list.find(c.listed), std::string::npos) << list;
        // The login server that answered, then the one it handed out.
        std::vector<CNetworkLocation> servers;
        m_login.servers->GetLoadServerManager()->Snapshot(servers);
        EXPECT_EQ(servers.size(), 2u);
    }
}

TEST_F(LocalServiceTest, SignedInClientsLearnEachOthersPresenceInWhateverOrderTheyAnnounceIt) {
    SignIn();
    SendStatus(BUDDY_::kStatusOnline);
    SignInBob();
    // Bob's first status brings him alice's, and alice his.
    EXPECT_TRUE(CycleUntil([&] { return m_bob->GetStatusCode() == BUDDY_::kStatusOnline; }));
    EXPECT_TRUE(CycleUntil([&] { return BobsNewsOf("alice").size() == 1; }));
    SendStatus(kAway);
    EXPECT_TRUE(CycleUntil([&] { return BobsNewsOf("alice").size() == 2; }));
    EXPECT_EQ(BobsNewsOf("alice"), (std::vector<std::string>{"online", "away"}));
}

TEST_F(LocalServiceTest, AKickReachesTheSignedInClientAsAnotherSignInOfItsAccount) {
    EXPECT_FALSE(m_local->Kick("alice"));
    SignIn();
    ASSERT_TRUE(m_local->Kick("alice"));
    EXPECT_TRUE(CycleUntil([&] { return m_client.Calls("PrepareForcedSignOut") == 1; }));
    // The kick message names nobody: the sender is the account itself.
    EXPECT_EQ(Logged(L"Signing out: kicked by  from another location"), 1u);
}

TEST_F(LocalServiceTest, ADroppedPipeEndsTheSignedInClientsPipe) {
    EXPECT_FALSE(m_local->DropPipe("alice"));
    SignIn();
    ASSERT_TRUE(m_local->DropPipe("alice"));
    EXPECT_TRUE(CycleUntil([&] { return !m_link->HasPipe(); }));
    EXPECT_FALSE(m_local->DropPipe("bob"));
}

TEST_F(LocalServiceTest, RefusedSubscriptionsStopAReSignInAsTheWrongSupernodeUntilTheyAreAcceptedAgain) {
    SignIn();
    m_local->RefuseSubscriptions("wrong supernode");
    CNetworkSupernodeReSignIn refused(&m_client, m_link);
    RunJob(refused);
    const auto [code, text] = m_client.LastArgs<int, std::string>("SignInFailed");
    EXPECT_EQ(code, 9);
    EXPECT_EQ(text, "wrong supernode");

    m_local->RefuseSubscriptions("");
    m_supernodes->SetSupernodes({test::TcpLocationOf(m_local->SupernodeAddress(), 0)});
    CNetworkSupernodeReSignIn accepted(&m_client, m_link);
    RunJob(accepted);
    EXPECT_EQ(m_client.Calls("SignInFailed"), 1u);
    EXPECT_EQ(m_client.Calls("OnSignedInToSupernode"), 2u);
}

}  // namespace
