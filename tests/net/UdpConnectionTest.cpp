#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <utility>

#include "net/CUdpConnectionWin32.h"
#include "platform/net/AddressResolution.h"
#include "tests/net/ConnectionTestSupport.h"
#include "tests/support/LinkTestSupport.h"

namespace {

using R = ConnectionResult;
using ReadResult = std::pair<R, std::string>;

constexpr const char* kBody = R"({"command":"status_update"})";

bool SameAddress(const sockaddr_in& a, const sockaddr_in& b) {
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

// Datagram connections over the supernode link, which sends to the local supernode on loopback. A connection that
// waits blocks its caller on the virtual clock, so those calls run on a thread of their own while the test drives
// the clock.
class UdpConnectionTest : public test::LinkTest {
protected:
    std::shared_ptr<CUdpConnectionWin32> MakeConnection() {
        return std::make_shared<CUdpConnectionWin32>(&m_client, m_link);
    }

    // A connection whose target is the service's UDP address.
    std::shared_ptr<CUdpConnectionWin32> ConnectToService() {
        auto connection = MakeConnection();
        const CNetworkLocation target = m_service.UdpLocation();
        EXPECT_EQ(connection->Connect(&target), R::Success);
        return connection;
    }

    // Starts the link with UDP usable towards the service; the relay's keep-alives then pause, so that only the
    // test's messages travel. Once its threads wait again the link is idle: it transmits what it is given at the
    // next step of the clock.
    void StartWithUdp() {
        ASSERT_TRUE(StartLink());
        MakeUdpReliable();
        m_link->PauseRelayKeepAlive();
        ASSERT_TRUE(m_clock->WaitUntilIdle());
    }

    // A request of `connection`: its name as "cid" and a fresh request id as "rid".
    static std::string Request(CUdpConnectionWin32& connection) {
        return test::JsonEnvelope(kBody, connection.GetName(), connection.NewRequestId(), "alice");
    }

    static R Send(CUdpConnectionWin32& connection, const std::string& envelope, bool expectReply, bool wait) {
        return connection.SendShared(BytesOf(envelope), envelope.size(), expectReply, wait);
    }

    static ReadResult Read(CUdpConnectionWin32& connection, bool wait) {
        SharedBytes buffer;
        std::size_t size = 0;
        const R result = connection.Read(buffer, size, wait);
        return {result, test::TextOf(buffer, size)};
    }

    // The service answers the message named `name` with an envelope of its own and gives it.
    std::string Reply(const std::string& name, const std::string& rid, const std::string& body = R"({"ok":1})") {
        const std::string envelope = test::JsonEnvelope(body, name, rid, "bob");
        m_service.SendDatagram(envelope, LinkAddress());
        return envelope;
    }

    // Requests with the cid `name` that the service received.
    std::size_t ServiceGot(const std::string& name) {
        std::size_t count = 0;
        for (const auto& message : m_service.Received()) {
            count += message.contentType == "json" && message.cid == name ? 1 : 0;
        }
        return count;
    }

    // Sends a request awaiting a reply and lets the link transmit it and take its confirmation.
    void SendDelivered(CUdpConnectionWin32& connection) {
        ASSERT_EQ(Send(connection, Request(connection), true, false), R::InProgress);
        EXPECT_TRUE(WaitForLink([&] { return connection.IsSendFinished(); }));
    }

    // Runs a blocking call of a connection on a thread of its own.
    template <class F>
    static auto Blocking(F call) {
        return test::CallOnLayerThread(std::move(call));
    }

    // Waits until the caller blocked by a call and the link's threads all wait.
    void WaitForCaller() { ASSERT_TRUE(m_clock->WaitUntilIdle()); }

    // The result of a blocking call, which must come within 10 s of real time while the clock runs; a call still
    // blocked then is released by moving the clock past every time-out, so that the test ends.
    template <class T>
    T Settle(test::LayerCall<T>& call) {
        if (!WaitForLink([&] { return test::IsReady(call); })) {
            ADD_FAILURE() << "the call is still blocked";
            m_clock->Advance(600000);
        }
        return call.get();
    }

    // The service answers `name` once more, after its requester gave up.
    void LateReply(const std::string& name) { Reply(name, "late", R"({"late":")" + name + R"("})"); }
    // Whether the link handed that late answer to the subscription as a command of its own.
    bool LateReplyWasACommand(const std::string& name) {
        return WaitForLink([&] {
            const auto commands = m_subscription.Commands();
            return std::any_of(commands.begin(), commands.end(),
                               [&](const auto& command) { return command.value["late"].asString() == name; });
        });
    }
};

TEST_F(UdpConnectionTest, ConnectTakesOneLocationAndAFreshName) {
    auto connection = MakeConnection();
    EXPECT_EQ(connection->Connect(nullptr), R::UnknownServerError);
    EXPECT_FALSE(connection->IsConnected());

    const CNetworkLocation target = m_service.UdpLocation();
    ASSERT_EQ(connection->Connect(&target), R::Success);
    EXPECT_TRUE(connection->IsConnected());
    const std::string name = connection->GetName();
    EXPECT_TRUE(std::regex_match(name, std::regex("[0-9a-f]{32}"))) << name;
    CNetworkLocation address;
    connection->GetAddress(address);
    EXPECT_TRUE(SameAddress(address.address, target.address));

    EXPECT_TRUE(connection->ConnectTo(target));
    EXPECT_NE(connection->GetName(), name);
    connection->SetName("named");
    EXPECT_EQ(connection->GetName(), "named");

    connection->Close();
    EXPECT_FALSE(connection->IsConnected());
    EXPECT_EQ(connection->GetName(), "");
    connection->GetAddress(address);
    EXPECT_EQ(address.address.sin_port, 0);
}

TEST_F(UdpConnectionTest, ALocationWithoutPortIsResolvedFromItsText) {
    plat::ScopedAddressResolver resolver;
    resolver.Add("peer.talvik.test", "127.0.0.1");
    auto connection = MakeConnection();
    CNetworkLocation named;
    named.text = "peer.talvik.test:4000";
    ASSERT_EQ(connection->Connect(&named), R::Success);
    CNetworkLocation address;
    connection->GetAddress(address);
    EXPECT_EQ(ntohs(address.address.sin_port), 4000);
    EXPECT_EQ(ntohl(address.address.sin_addr.s_addr), INADDR_LOOPBACK);

    auto unknown = MakeConnection();
    named.text = "nowhere.talvik.test:4000";
    EXPECT_EQ(unknown->Connect(&named), R::UnknownServerError);
    EXPECT_FALSE(unknown->IsConnected());
}

TEST_F(UdpConnectionTest, ItHasNoSocketOfItsOwn) {
    auto connection = ConnectToService();
    connection->SetTls(true);
    EXPECT_FALSE(connection->IsTls());
    EXPECT_FALSE(connection->HasSocket());
    EXPECT_FALSE(connection->IsTcp());
    EXPECT_EQ(connection->GetSocket(), plat::INVALID_SOCKET);
    EXPECT_EQ(connection->GetReadSocket(), plat::INVALID_SOCKET);
    EXPECT_EQ(connection->GetTlsSession(), nullptr);
}

TEST_F(UdpConnectionTest, ReconnectTakesTheWholeList) {
    auto connection = ConnectToService();
    const std::string name = connection->GetName();
    const CNetworkLocation targets[] = {test::UdpLocationOf(LinkAddress()), m_service.UdpLocation()};
    EXPECT_EQ(connection->Reconnect(nullptr, 2), R::UnknownServerError);
    EXPECT_EQ(connection->Reconnect(targets, 0), R::UnknownServerError);
    ASSERT_EQ(connection->Reconnect(targets, 2), R::Success);
    CNetworkLocation address;
    connection->GetAddress(address);
    EXPECT_TRUE(SameAddress(address.address, targets[0].address));
    EXPECT_EQ(connection->GetName(), name);
}

TEST_F(UdpConnectionTest, WithoutTheLinkEveryOperationThatNeedsItGives3) {
    auto link = std::make_shared<CDispatcher>(&m_client);
    auto connection = std::make_shared<CUdpConnectionWin32>(&m_client, link);
    link.reset();
    const CNetworkLocation target = m_service.UdpLocation();
    EXPECT_EQ(connection->Connect(&target), R::NetworkError);
    EXPECT_FALSE(connection->IsConnected());
    EXPECT_EQ(connection->NewRequestId(), "");
    EXPECT_EQ(Send(*connection, test::JsonEnvelope(kBody, "c", "r"), true, false), R::NetworkError);
    EXPECT_EQ(Read(*connection, true).first, R::NetworkError);
    EXPECT_EQ(Logged(L"(NETWORK) CUdpConn::Read::NR_NetworkError"), 1u);
}

TEST_F(UdpConnectionTest, SendingAndReadingNeedATarget) {
    auto connection = MakeConnection();
    EXPECT_EQ(Send(*connection, test::JsonEnvelope(kBody, "c", "r"), true, false), R::UnknownServerError);
    EXPECT_EQ(Read(*connection, true).first, R::UnknownServerError);
    EXPECT_EQ(Logged(L"(NETWORK) CUdpConn::Read::NR_UnknownServerError"), 1u);
    // Nothing to send is sent at once.
    connection = ConnectToService();
    EXPECT_EQ(connection->SendShared(nullptr, 10, true, true), R::Success);
    EXPECT_EQ(connection->SendShared(BytesOf("MB\n"), 0, true, true), R::Success);
}

TEST_F(UdpConnectionTest, AMessageWithoutReplyIsHandedToTheLink) {
    StartWithUdp();
    auto connection = ConnectToService();
    const std::string request = Request(*connection);
    EXPECT_EQ(Send(*connection, request, false, false), R::Success);
    EXPECT_TRUE(connection->IsSendFinished());
    ASSERT_TRUE(WaitForLink([&] { return ServiceGot(connection->GetName()) == 1; }));
    EXPECT_EQ(m_service.Received().back().bytes, request);
}

TEST_F(UdpConnectionTest, ASendAwaitingAReplyIsPendingUntilTheLinkReportsDelivery) {
    StartWithUdp();
    auto connection = ConnectToService();
    EXPECT_EQ(Send(*connection, Request(*connection), true, false), R::InProgress);
    EXPECT_FALSE(connection->IsSendFinished());
    EXPECT_FALSE(connection->IsSendFailed());
    // One send or read is outstanding at a time.
    EXPECT_EQ(Send(*connection, Request(*connection), true, false), R::NetworkError);
    EXPECT_EQ(Logged(L"(NETWORK) CUdpConn::Send::NR_NetworkError"), 1u);
    EXPECT_EQ(Read(*connection, false).first, R::InProgress);
    EXPECT_EQ(Logged(L"(NETWORK) CUdpConn::Read::NR_InProgress"), 1u);
    const CNetworkLocation target = m_service.UdpLocation();
    EXPECT_EQ(connection->Connect(&target), R::InProgress);

    EXPECT_TRUE(WaitForLink([&] { return connection->IsSendFinished(); }));
    EXPECT_FALSE(connection->IsSendFailed());
}

TEST_F(UdpConnectionTest, AWaitingSendReturnsOnDelivery) {
    StartWithUdp();
    auto connection = ConnectToService();
    auto sent = Blocking([&] { return Send(*connection, Request(*connection), true, true); });
    EXPECT_EQ(Settle(sent), R::Success);
    EXPECT_TRUE(connection->IsSendFinished());
}

TEST_F(UdpConnectionTest, AWaitingSendTimesOutAndTheLinkForgetsTheMessage) {
    StartWithUdp();
    m_service.ConfirmDeliveries(false);
    auto connection = ConnectToService();
    auto sent = Blocking([&] { return Send(*connection, Request(*connection), true, true); });
    WaitForCaller();
    EXPECT_TRUE(test::HoldsOnlyAfter(
        *m_clock, [&] { return test::IsReady(sent); }, 10000));
    EXPECT_EQ(Settle(sent), R::NetworkError);
    EXPECT_EQ(Logged(L"(NETWORK) CUdpConn::Send::NR_NetworkError+Timeout"), 1u);
    EXPECT_TRUE(connection->IsSendFailed());
    // No reply is awaited any more: a late one is an ordinary command.
    LateReply(connection->GetName());
    EXPECT_TRUE(LateReplyWasACommand(connection->GetName()));
}

// Sends run out after 30 s unconfirmed, whatever the time-out allows; the waiting sender hears it from the link.
TEST_F(UdpConnectionTest, AWaitingSendEndsWithTheLinksFailure) {
    StartWithUdp();
    m_service.ConfirmDeliveries(false);
    auto connection = ConnectToService();
    connection->SetTimeout(40000);
    auto sent = Blocking([&] { return Send(*connection, Request(*connection), true, true); });
    WaitForCaller();
    m_clock->Advance(30001);
    EXPECT_EQ(Settle(sent), R::ServerError);
    EXPECT_EQ(Logged(L"CUdpConn::Send::NR_NetworkError+Timeout"), 0u);
    EXPECT_TRUE(connection->IsSendFailed());
}

TEST_F(UdpConnectionTest, AMessageTheLinkRefusesFailsAtOnce) {
    ASSERT_TRUE(StartLink());
    auto connection = ConnectToService();
    // UDP is of no use until the relay has answered.
    EXPECT_EQ(Send(*connection, Request(*connection), true, false), R::NetworkError);
    EXPECT_EQ(Logged(L"Dispatcher cannot send data to"), 1u);
    EXPECT_TRUE(connection->IsSendFailed());
    EXPECT_FALSE(connection->IsSendFinished());
    // It is not outstanding.
    EXPECT_EQ(Send(*connection, Request(*connection), false, false), R::NetworkError);
    EXPECT_EQ(Logged(L"CUdpConn::Send::NR_NetworkError"), 0u);
}

// The time-out counts from the send, whether or not the link has reported.
TEST_F(UdpConnectionTest, ASendFailsOnceTheTimeOutHasPassed) {
    StartWithUdp();
    m_service.ConfirmDeliveries(false);
    auto connection = ConnectToService();
    ASSERT_EQ(Send(*connection, Request(*connection), true, false), R::InProgress);
    m_clock->Advance(10000);
    EXPECT_FALSE(connection->IsSendFailed());
    m_clock->Advance(1);
    EXPECT_TRUE(connection->IsSendFailed());
}

TEST_F(UdpConnectionTest, AReplyThatArrivesBeforeTheReadIsHeldForIt) {
    StartWithUdp();
    auto connection = ConnectToService();
    SendDelivered(*connection);
    EXPECT_EQ(Read(*connection, false), ReadResult(R::InProgress, ""));
    EXPECT_FALSE(connection->IsReadOk());
    EXPECT_FALSE(connection->CheckReadReady());
    EXPECT_FALSE(connection->HasPendingData());

    const std::string reply = Reply(connection->GetName(), "reply");
    ASSERT_TRUE(WaitForLink([&] { return connection->HasPendingData(); }));
    EXPECT_TRUE(connection->IsReadOk());
    EXPECT_TRUE(connection->CheckReadReady());
    // A held reply is never late.
    m_clock->Advance(20000);
    EXPECT_FALSE(connection->IsReadFailed());
    EXPECT_EQ(Read(*connection, true), ReadResult(R::Success, reply));
    EXPECT_FALSE(connection->HasPendingData());
}

// A reply in several packets that all came before the read: the link hands over every packet it kept at once, and
// each is read in turn.
TEST_F(UdpConnectionTest, EveryPacketOfAReplyThatCameBeforeTheReadIsReadInOrder) {
    StartWithUdp();
    auto connection = ConnectToService();
    SendDelivered(*connection);
    const std::string first = Reply(connection->GetName(), "part-1", R"({"part":1})");
    const std::string second = Reply(connection->GetName(), "part-2", R"({"part":2})");
    // The link confirms each reply before it keeps it, as nobody waits yet; once its threads wait again it holds both.
    ASSERT_TRUE(WaitForLink([&] { return m_service.Count("confirm") == 2; }));
    WaitForCaller();
    // The read that does not wait attaches to them and goes on.
    EXPECT_EQ(Read(*connection, false), ReadResult(R::InProgress, ""));
    EXPECT_TRUE(connection->HasPendingData());
    EXPECT_EQ(Read(*connection, false), ReadResult(R::Success, first));
    EXPECT_TRUE(connection->HasPendingData());
    EXPECT_EQ(Read(*connection, false), ReadResult(R::Success, second));
    EXPECT_FALSE(connection->HasPendingData());
    EXPECT_EQ(Read(*connection, false), ReadResult(R::InProgress, ""));
}

// The service answers without confirming: the reply confirms the request and is then read.
TEST_F(UdpConnectionTest, AWaitingReadReturnsTheReply) {
    StartWithUdp();
    m_service.ConfirmDeliveries(false);
    auto connection = ConnectToService();
    ASSERT_EQ(Send(*connection, Request(*connection), true, false), R::InProgress);
    ASSERT_TRUE(WaitForLink([&] { return ServiceGot(connection->GetName()) == 1; }));
    const std::string reply = Reply(connection->GetName(), "reply");
    EXPECT_TRUE(WaitForLink([&] { return connection->IsSendFinished(); }));
    auto read = Blocking([&] { return Read(*connection, true); });
    EXPECT_EQ(Settle(read), ReadResult(R::Success, reply));
    EXPECT_TRUE(connection->IsReadOk());
}

TEST_F(UdpConnectionTest, AWaitingReadGetsTheReplyWhenItComes) {
    StartWithUdp();
    auto connection = ConnectToService();
    SendDelivered(*connection);
    auto read = Blocking([&] { return Read(*connection, true); });
    WaitForCaller();
    const std::string reply = Reply(connection->GetName(), "reply");
    EXPECT_EQ(Settle(read), ReadResult(R::Success, reply));
}

TEST_F(UdpConnectionTest, AWaitingReadTimesOutAndTheLinkForgetsTheWait) {
    StartWithUdp();
    auto connection = ConnectToService();
    SendDelivered(*connection);
    auto read = Blocking([&] { return Read(*connection, true); });
    WaitForCaller();
    EXPECT_TRUE(test::HoldsOnlyAfter(
        *m_clock, [&] { return test::IsReady(read); }, 10000));
    EXPECT_EQ(Settle(read), ReadResult(R::NetworkError, ""));
    EXPECT_EQ(Logged(L"(NETWORK) CUdpConn::Read::NR_NetworkError+Timeout"), 1u);
    EXPECT_TRUE(connection->IsReadFailed());
    LateReply(connection->GetName());
    EXPECT_TRUE(LateReplyWasACommand(connection->GetName()));
}

// The read clock starts at the first question; a new time-out restarts a running clock, and 0 means 10000 ms.
TEST_F(UdpConnectionTest, AReadFailsOnceTheTimeOutHasPassedSinceTheFirstQuestion) {
    auto connection = ConnectToService();
    EXPECT_FALSE(connection->IsReadFailed());
    m_clock->Advance(10000);
    EXPECT_FALSE(connection->IsReadFailed());
    m_clock->Advance(1);
    EXPECT_TRUE(connection->IsReadFailed());

    connection->SetTimeout(5000);
    m_clock->Advance(5000);
    EXPECT_FALSE(connection->IsReadFailed());
    m_clock->Advance(1);
    EXPECT_TRUE(connection->IsReadFailed());

    connection->SetTimeout(0);
    m_clock->Advance(10000);
    EXPECT_FALSE(connection->IsReadFailed());
    m_clock->Advance(1);
    EXPECT_TRUE(connection->IsReadFailed());
}

// Closing, or dropping, a connection with a message outstanding withdraws the message from the link.
TEST_F(UdpConnectionTest, ClosingWithdrawsAnOutstandingMessage) {
    StartWithUdp();
    m_service.ConfirmDeliveries(false);
    auto closed = ConnectToService();
    auto dropped = ConnectToService();
    const std::string closedName = closed->GetName();
    const std::string droppedName = dropped->GetName();
    ASSERT_EQ(Send(*closed, Request(*closed), true, false), R::InProgress);
    ASSERT_EQ(Send(*dropped, Request(*dropped), true, false), R::InProgress);
    ASSERT_TRUE(WaitForLink([&] { return ServiceGot(closedName) >= 1 && ServiceGot(droppedName) >= 1; }));

    closed->Close();
    EXPECT_FALSE(closed->IsConnected());
    EXPECT_EQ(closed->GetName(), "");
    EXPECT_TRUE(closed->IsSendFinished());
    dropped.reset();
    LateReply(closedName);
    LateReply(droppedName);
    EXPECT_TRUE(LateReplyWasACommand(closedName));
    EXPECT_TRUE(LateReplyWasACommand(droppedName));
}

// An aborted connection hears nothing more, but its message stays with the link: it is sent on, and its replies
// are still kept for whoever reads them under its name.
TEST_F(UdpConnectionTest, AbortingLeavesTheMessageToTheLink) {
    StartWithUdp();
    m_service.ConfirmDeliveries(false);
    auto connection = ConnectToService();
    const std::string name = connection->GetName();
    ASSERT_EQ(Send(*connection, Request(*connection), true, false), R::InProgress);
    ASSERT_TRUE(WaitForLink([&] { return ServiceGot(name) >= 1; }));
    connection->Abort();
    EXPECT_FALSE(connection->IsConnected());
    EXPECT_EQ(connection->GetName(), "");
    // Every send that 10 s allow, 2 s apart.
    EXPECT_TRUE(CycleUntil([&] { return ServiceGot(name) == 5; }));

    const std::string reply = Reply(name, "reply");
    auto reader = ConnectToService();
    reader->SetName(name);
    EXPECT_EQ(Read(*reader, false).first, R::InProgress);
    ASSERT_TRUE(WaitForLink([&] { return reader->HasPendingData(); }));
    EXPECT_EQ(Read(*reader, false), ReadResult(R::Success, reply));
    EXPECT_TRUE(m_subscription.Commands().empty());
}

// A message is one datagram: Send with an offset sends that range of the buffer on its own.
TEST_F(UdpConnectionTest, SendWithAnOffsetSendsTheRange) {
    StartWithUdp();
    auto connection = ConnectToService();
    const std::string request = Request(*connection);
    const SharedBytes framed = BytesOf("<<" + request + ">>");
    EXPECT_EQ(connection->Send(framed, framed->size() - 1, 2, false, false), R::NetworkError);
    EXPECT_EQ(Logged(L"(NETWORK) CUdpConn::Send: 2 bytes at "), 1u);
    EXPECT_EQ(connection->Send(framed, 2, request.size(), false, false), R::Success);
    ASSERT_TRUE(WaitForLink([&] { return ServiceGot(connection->GetName()) == 1; }));
    EXPECT_EQ(m_service.Received().back().bytes, request);
}

// The link hands every received command a connection that answers its sender under the command's "cid"; the
// subscription answers on the link's receiving thread.
TEST_F(UdpConnectionTest, TheReplyConnectionOfACommandAnswersItsSender) {
    StartWithUdp();
    const std::string answer = test::JsonEnvelope(R"({"status":"success"})", "c1", "a1", "alice");
    m_subscription.SetCommandHandler([&](const test::RecordingSubscription::Command& command) {
        command.reply->SendShared(BytesOf(answer), answer.size(), false, false);
    });
    m_service.SendDatagram(test::JsonEnvelope(R"({"command":"ping"})", "c1", "r1", "bob"), LinkAddress());
    ASSERT_TRUE(WaitForLink([&] { return ServiceGot("c1") == 1; }));
    const auto received = m_service.Received();
    const auto it = std::find_if(received.begin(), received.end(), [](const auto& message) {
        return message.contentType == "json" && message.cid == "c1";
    });
    ASSERT_NE(it, received.end());
    EXPECT_EQ(it->bytes, answer);
    EXPECT_TRUE(SameAddress(it->source, LinkAddress()));

    const auto reply = m_subscription.Commands()[0].reply;
    EXPECT_EQ(reply->GetName(), "c1");
    EXPECT_TRUE(reply->IsConnected());
    EXPECT_TRUE(reply->IsSendFinished());
    CNetworkLocation address;
    reply->GetAddress(address);
    EXPECT_TRUE(SameAddress(address.address, m_service.UdpAddress()));
}

// Commands of many senders share the pipe: each one's reply connection goes to the route it names, or nowhere.
TEST_F(UdpConnectionTest, EachCommandOnThePipeIsAnsweredAtItsOwnRoute) {
    ASSERT_TRUE(StartLink());
    ConnectPipe();
    const sockaddr_in route = m_service.UdpAddress();
    const std::string routeText = "UDP 127.0.0.1:" + std::to_string(ntohs(route.sin_port));
    ASSERT_TRUE(m_service.SendOnPipe(test::JsonEnvelope(R"({"n":1})", "c1", "r1", "bob", routeText)));
    ASSERT_TRUE(m_service.SendOnPipe(test::JsonEnvelope(R"({"n":2})", "c2", "r2", "carol")));
    ASSERT_TRUE(CycleUntil([&] { return m_subscription.Commands().size() == 2; }));
    const auto commands = m_subscription.Commands();
    CNetworkLocation address;
    commands[0].reply->GetAddress(address);
    EXPECT_TRUE(SameAddress(address.address, route));
    commands[1].reply->GetAddress(address);
    EXPECT_EQ(address.address.sin_port, 0);
    EXPECT_EQ(address.address.sin_addr.s_addr, 0u);
    EXPECT_TRUE(commands[1].reply->IsConnected());
    EXPECT_EQ(commands[1].reply->GetName(), "c2");
    // Nothing was looked up for it.
    EXPECT_EQ(Logged(L"GetAddrInf"), 0u);
}

}  // namespace
