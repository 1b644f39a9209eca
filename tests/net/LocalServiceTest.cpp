#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/CProtocolParser.h"
#include "net/CTcpConnectionWin32.h"
#include "net/ReplyReading.h"
#include "tests/net/ConnectionTestSupport.h"
#include "tests/net/RecordingSocketSubscription.h"
#include "tests/support/LinkTestSupport.h"
#include "tests/support/TestCertificateAuthority.h"
#include "tests/support/service/ServiceHost.h"

namespace {

using R = ConnectionResult;

// A second link, bob's, beside the fixture's link of alice, both with a pipe to the one local supernode.
class TwoClientsTest : public test::LinkTest {
protected:
    TwoClientsTest() { m_bob->SetNetworkName("network"); }
    ~TwoClientsTest() override { StopLink(*m_bob); }

    bool StartBob() {
        SocketServerStart start = Parameters();
        start.userName = "bob";
        start.subscription = &m_bobSubscription;
        const bool started = m_bob->Start(start);
        EXPECT_TRUE(m_clock->WaitUntilIdle());
        return started;
    }
    void ConnectBobsPipe() {
        m_bobPipe = std::make_shared<CTcpConnectionWin32>(&m_bobClient, false);
        const CNetworkLocation location = test::TcpLocationOf(m_service.TcpAddress(), 0);
        ASSERT_EQ(m_bobPipe->Connect(&location), R::Success);
        m_bob->SetPipe(m_bobPipe, nullptr);
    }

    // Hands `link` a message of `user` for the supernode itself, over the pipe.
    bool Send(CDispatcher& link, const std::string& user, const std::string& id,
              const std::shared_ptr<test::RecordingSocketSubscription>& subscription) {
        const std::string message = test::JsonEnvelope(R"({"command":"message"})", id, "r", user);
        const CNetworkLocation pipe = test::TcpLocationOf(m_service.TcpAddress(), 100);
        return link.SendTo(id, "r", &pipe, 1, BytesOf(message), message.size(), subscription, true, 0);
    }

    static std::string CommandNamed(const test::RecordingSubscription& subscription) {
        const auto commands = subscription.Commands();
        return commands.size() == 1 ? commands[0].value["command"].asString() : "";
    }

    test::RecordingClient m_bobClient;
    test::RecordingSubscription m_bobSubscription;
    std::shared_ptr<CDispatcher> m_bob = std::make_shared<CDispatcher>(&m_bobClient);
    std::shared_ptr<CTcpConnectionWin32> m_bobPipe;
};

// Each client's messages are confirmed on its own pipe, the service keys each pipe by its user, and what it sends
// to a user reaches that user's link alone.
TEST_F(TwoClientsTest, TheServiceServesTwoClientsAtOnceEachOnItsOwnPipe) {
    ASSERT_TRUE(StartLink());
    ASSERT_TRUE(StartBob());
    ConnectPipe();
    ConnectBobsPipe();
    auto fromAlice = std::make_shared<test::RecordingSocketSubscription>();
    auto fromBob = std::make_shared<test::RecordingSocketSubscription>();
    ASSERT_TRUE(Send(*m_link, "alice", "a1", fromAlice));
    ASSERT_TRUE(Send(*m_bob, "bob", "b1", fromBob));
    ASSERT_TRUE(WaitForLink([&] { return fromAlice->Delivered() == 1 && fromBob->Delivered() == 1; }));

    test::Directory& users = m_service.Host().Users();
    const auto alice = users.FindSession("alice");
    const auto bob = users.FindSession("bob");
    ASSERT_TRUE(alice && bob);
    EXPECT_NE(alice->connection, 0);
    EXPECT_NE(bob->connection, 0);
    EXPECT_NE(alice->connection, bob->connection);

    ASSERT_TRUE(m_service.Host().SendToUser("bob", test::JsonEnvelope(R"({"command":"for bob"})", "s1", "r1")));
    ASSERT_TRUE(m_service.Host().SendToUser("alice", test::JsonEnvelope(R"({"command":"for alice"})", "s2", "r2")));
    ASSERT_TRUE(
        WaitForLink([&] { return m_subscription.Commands().size() + m_bobSubscription.Commands().size() == 2; }));
    EXPECT_EQ(CommandNamed(m_subscription), "for alice");
    EXPECT_EQ(CommandNamed(m_bobSubscription), "for bob");
}

// Media on alice's pipe for the address bob's datagrams come from goes on to bob, on his pipe.
TEST_F(TwoClientsTest, MediaGoesOnToTheClientSignedInAtItsDestination) {
    ASSERT_TRUE(StartLink());
    ASSERT_TRUE(StartBob());
    ConnectPipe();
    ConnectBobsPipe();
    auto fromBob = std::make_shared<test::RecordingSocketSubscription>();
    ASSERT_TRUE(Send(*m_bob, "bob", "b1", fromBob));
    ASSERT_TRUE(WaitForLink([&] { return fromBob->Delivered() == 1; }));
    // Where bob's datagrams come from, as the service learns it when he sends one.
    sockaddr_in bobsDatagrams = LinkAddress();
    bobsDatagrams.sin_port = htons(m_bob->GetUdpPort());
    m_service.Host().Users().NoteDatagramAddress("bob", bobsDatagrams);

    const CNetworkLocation bobsAddress = test::TcpLocationOf(bobsDatagrams, 0);
    ASSERT_TRUE(m_link->SendMedia("5", "1", &bobsAddress, BytesOf("voice"), 5, 20));
    ASSERT_TRUE(WaitForLink([&] { return m_bobSubscription.TunnelPackets().size() == 1; }));
    EXPECT_EQ(m_bobSubscription.TunnelPackets()[0], (test::RecordingSubscription::TunnelPacket{"5", "1", "voice", 20}));
    EXPECT_TRUE(m_bobSubscription.TunnelSources()[0].fromService);
    EXPECT_TRUE(m_subscription.TunnelPackets().empty());
}

constexpr const char* kRealm = "realm.talvik.test";

// A host with a TLS identity and a handler of the "ping" command, with connections to it as a client makes them.
class ServiceHostTest : public ::testing::Test {
protected:
    ServiceHostTest() {
        const std::string& authority = test::TestCertificateAuthority::Trusted().CertificatePem();
        m_client.SetResult("LoadCertificate", std::vector<std::uint8_t>(authority.begin(), authority.end()));
        m_host.OnCommand("ping", [this](const test::ServiceMessage& message) {
            m_host.Answer(message, test::JsonEnvelope(R"({"command":"pong"})", message.cid, message.rid));
        });
    }

    // Sends a ping on `connection` and gives the body of the answer, empty when none came.
    std::string Ping(CTcpConnectionWin32& connection, const std::string& cid) {
        const std::string ping = test::JsonEnvelope(R"({"command":"ping"})", cid, "r", "carol");
        if (connection.SendShared(test::SharedBytesOf(ping), ping.size(), false, true) != R::Success) {
            return {};
        }
        CProtocolParser parser;
        if (!ReadAndParse(parser, connection, 10000, {})) {
            return {};
        }
        const auto body = parser.GetBody();
        return std::string(body.begin(), body.end());
    }

    static test::HostIdentity Identity() {
        const test::TlsIdentity identity = test::TestCertificateAuthority::Trusted().Issue(kRealm);
        return {identity.CertificatePem(), identity.PrivateKeyPem()};
    }

    test::RecordingClient m_client;
    test::FixedServerRealm m_realm{kRealm};
    const test::HostIdentity m_identity = Identity();
    test::ServiceHost m_host{&m_identity};
};

// A connection that opens with a TLS handshake is served over TLS, any other plainly, on the same port.
TEST_F(ServiceHostTest, AnswersOverTlsOrPlainlyAsTheClientOpens) {
    CTcpConnectionWin32 tls(&m_client, true);
    CTcpConnectionWin32 plain(&m_client, false);
    const CNetworkLocation location = test::LocationOf(m_host.TcpAddress());
    ASSERT_EQ(tls.Connect(&location), R::Success);
    ASSERT_EQ(plain.Connect(&location), R::Success);
    EXPECT_TRUE(tls.IsTls());
    EXPECT_EQ(Ping(tls, "t1"), R"({"command":"pong"})");
    EXPECT_EQ(Ping(plain, "p1"), R"({"command":"pong"})");
    const auto received = m_host.Received();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].cid, "t1");
    EXPECT_EQ(received[1].cid, "p1");
    EXPECT_NE(received[0].connection, received[1].connection);
}

// The handlers of the content type run before those of the JSON command; a message without either is only
// recorded.
TEST_F(ServiceHostTest, HandlersRunByContentTypeThenByCommand) {
    std::vector<std::string> calls;
    m_host.On("json", [&](const test::ServiceMessage& message) { calls.push_back("json " + message.cid); });
    m_host.OnCommand("ping", [&](const test::ServiceMessage& message) { calls.push_back("ping " + message.cid); });
    CTcpConnectionWin32 plain(&m_client, false);
    const CNetworkLocation location = test::LocationOf(m_host.TcpAddress());
    ASSERT_EQ(plain.Connect(&location), R::Success);
    EXPECT_EQ(Ping(plain, "p1"), R"({"command":"pong"})");
    m_host.SendDatagram(test::KeepAliveEnvelope("snal"), m_host.UdpAddress());
    ASSERT_TRUE(m_host.WaitUntil([&] { return m_host.Received().size() == 2; }));
    EXPECT_EQ(calls, (std::vector<std::string>{"json p1", "ping p1"}));
    EXPECT_EQ(m_host.Received()[1].contentType, "snal");
}

TEST(Directory, KeepsAccountsSessionsAndContactLists) {
    test::Directory users;
    users.AddAccount("alice", {"secret", "network"});
    ASSERT_TRUE(users.FindAccount("alice"));
    EXPECT_EQ(users.FindAccount("alice")->password, "secret");
    EXPECT_FALSE(users.FindAccount("bob"));

    EXPECT_EQ(users.ContactList("alice"), "{}");
    users.SetContactList("alice", R"({"buddies":[]})");
    EXPECT_EQ(users.ContactList("alice"), R"({"buddies":[]})");

    EXPECT_FALSE(users.FindSession("alice"));
    users.NoteConnection("alice", 3);
    users.NoteConnection("bob", 3);
    users.ForgetConnection(3);
    ASSERT_TRUE(users.FindSession("alice"));
    EXPECT_EQ(users.FindSession("alice")->connection, 0);
    EXPECT_EQ(users.FindSession("bob")->connection, 0);
}

}  // namespace
