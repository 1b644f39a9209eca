/*
 * Drives a command of one request and one reply by repeated polling and checks how it ends: with
 * the parsed reply, a time-out, or a failure while connecting, sending or receiving. TestMessage
 * supplies the steps that the base class calls: Connect, repeated while it answers InProgress,
 * then Send, OnReply with the parsed envelope, and OnFinished with the outcome. The fixture's
 * listener plays the server, so a test alternates between polling the message and writing to or
 * closing the accepted peer. The deadline tests run on a virtual clock that they advance
 * themselves, which lets them check a limit to the millisecond.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/CAsyncNetworkMessage.h"
#include "net/CPacketWriter.h"
#include "net/CTcpConnectionWin32.h"
#include "platform/kernel/VirtualClock.h"
#include "tests/net/ConnectionTestSupport.h"
#include "tests/net/EnvelopeTestHelpers.h"
#include "tests/net/ProxyTestSupport.h"
#include "tests/support/LoopbackListener.h"
#include "tests/support/RefusingPort.h"
#include "tests/support/VirtualTime.h"

namespace {

using R = ConnectionResult;

std::string Envelope(const std::string& body) {
    CPacketWriter writer("json");
    EXPECT_TRUE(writer.Serialize(body));
    return test::EnvelopeOf(writer);
}

// A command of one request and one reply to a loopback server, through a real TCP connection connected step-wise;
// it records how it ended.
class TestMessage : public CAsyncNetworkMessage {
public:
    TestMessage(CClient* client, const CNetworkLocation& server, std::uint32_t extraTime = 0)
        : CAsyncNetworkMessage(client, L"test_request", extraTime), m_client(client), m_server(server) {}

    std::vector<R> finished;
    std::vector<std::string> replies;
    // When set, answers Connect in place of the TCP connection.
    std::function<R()> connect;
    // Runs before the request is sent.
    std::function<void(CConnection&)> beforeSend;
    std::string request = Envelope(R"({"cmd":"ping"})");

    bool HasConnection() const { return GetConnection() != nullptr; }

protected:
    // Appends instead of overwriting, so that an outcome reported twice shows up as a second
    // entry.
    void OnFinished(R kind) override { finished.push_back(kind); }

    // Runs again on later polls while the result is InProgress, so the TCP connection is kept in
    // m_tcp and one attempt is carried on instead of restarted. The connection is handed to the
    // base class on success alone. A `connect` hook bypasses this, so a hook that answers Success
    // leaves the message without a connection.
    R Connect() override {
        if (connect) {
            return connect();
        }
        if (!m_tcp) {
            m_tcp = std::make_shared<CTcpConnectionWin32>(m_client, false);
        }
        const R result = m_tcp->ConnectAsync(&m_server);
        if (result == R::Success) {
            SetConnection(m_tcp);
        }
        return result;
    }

    void Send(const std::shared_ptr<CConnection>& connection) override {
        if (beforeSend) {
            beforeSend(*connection);
        }
        connection->SendShared(test::SharedBytesOf(request), request.size(), true, false);
    }

    // Copies the body into a string of its own and reports the success itself: the one Success
    // entry that the tests find in `finished` comes from here.
    void OnReply(CProtocolParser& parser) override {
        const auto body = parser.GetBody();
        replies.emplace_back(body.begin(), body.end());
        OnFinished(R::Success);
    }

private:
    CClient* m_client;
    CNetworkLocation m_server;
    std::shared_ptr<CTcpConnectionWin32> m_tcp;
};

class AsyncNetworkMessageTest : public test::ProxySettingsFixture {
protected:
    // Polls, as the runner does, until the message is connected (and its request sent) or it finished.
    bool PollUntilConnected(TestMessage& message) {
        // Stops on a finished message too, so a failed connect ends the wait early; the second
        // check then turns that case into false.
        return test::Eventually([&] {
                   message.Poll();
                   return message.HasConnection() || message.IsFinished();
               }) &&
               message.HasConnection();
    }

    // Polls until the message finished.
    bool PollUntilFinished(TestMessage& message) {
        return test::Eventually([&] {
            message.Poll();
            return message.IsFinished();
        });
    }

    test::LoopbackListener m_listener;
    // Must stay declared after m_listener, because its initializer reads the listener's address.
    CNetworkLocation m_server = test::LocationOf(m_listener.Address());
};

TEST_F(AsyncNetworkMessageTest, SendsTheRequestAndHandsOverTheParsedReplyOnce) {
    TestMessage message(&m_client, m_server);
    ASSERT_TRUE(PollUntilConnected(message));
    // The connect can succeed before this call, since the kernel completes the handshake for a
    // listening socket and queues the connection until it is accepted.
    test::ScopedFd peer = m_listener.Accept();
    EXPECT_EQ(test::ReadExactly(peer.Get(), message.request.size()), message.request);
    // The reply comes in two pieces.
    const std::string reply = Envelope(R"({"status":"success"})");
    ASSERT_TRUE(test::WriteAll(peer.Get(), reply.substr(0, 7)));
    // Polls with seven bytes of the reply at most, which must neither finish the message nor lose
    // the part already read.
    message.Poll();
    ASSERT_TRUE(test::WriteAll(peer.Get(), reply.substr(7)));
    ASSERT_TRUE(PollUntilFinished(message));
    EXPECT_EQ(message.replies, std::vector<std::string>{R"({"status":"success"})"});
    // Polling a finished message must change nothing: the reply and the outcome stay at one each.
    message.Poll();
    message.Poll();
    EXPECT_EQ(message.replies.size(), 1u);
    EXPECT_EQ(message.finished, std::vector<R>{R::Success});
}

TEST_F(AsyncNetworkMessageTest, AReplyBehindAnHttpResponseHeaderIsFound) {
    TestMessage message(&m_client, m_server);
    ASSERT_TRUE(PollUntilConnected(message));
    test::ScopedFd peer = m_listener.Accept();
    ASSERT_TRUE(test::WriteAll(peer.Get(), "HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\n" + Envelope("{}")));
    ASSERT_TRUE(PollUntilFinished(message));
    EXPECT_EQ(message.replies, std::vector<std::string>{"{}"});
}

TEST_F(AsyncNetworkMessageTest, ASilentServerTimesOutAfterTenSecondsOfReceivingAndReportsOnce) {
    plat::ScopedVirtualClock clock;
    // The extra 30000 ms move the overall deadline to 20000 + 30000 = 50000 ms, so the ten seconds
    // allowed for receiving are the limit that runs out first.
    TestMessage message(&m_client, m_server, 30000);
    ASSERT_TRUE(PollUntilConnected(message));
    test::ScopedFd peer = m_listener.Accept();
    clock->Advance(10000);
    message.Poll();
    EXPECT_TRUE(message.finished.empty());
    // The limit is exclusive: at exactly 10000 ms the message still waits, and at 10001 ms it has
    // timed out.
    clock->Advance(1);
    message.Poll();
    EXPECT_EQ(message.finished, std::vector<R>{R::ConnectionTimedOut});
    EXPECT_EQ(Logged(L"(NETWORK) test_request failure: 'timeout', 'Success'"), 1u);
    EXPECT_EQ(m_client.Log().Entries().back().level, 2);
    clock->Advance(60000);
    message.Poll();
    message.Poll();
    EXPECT_EQ(message.finished.size(), 1u);
    EXPECT_EQ(Logged(L"failure:"), 1u);
}

TEST_F(AsyncNetworkMessageTest, AConnectThatNeverEndsTimesOutAfterTwentySeconds) {
    plat::ScopedVirtualClock clock;
    TestMessage message(&m_client, m_server);
    int attempts = 0;
    message.connect = [&] {
        ++attempts;
        return R::InProgress;
    };
    // The first poll starts the connect phase, so the twenty seconds count from here and not from
    // construction.
    message.Poll();
    clock->Advance(20000);
    message.Poll();
    EXPECT_TRUE(message.finished.empty());
    clock->Advance(1);
    message.Poll();
    EXPECT_EQ(message.finished, std::vector<R>{R::ConnectionTimedOut});
    // The step that reported the time-out went no further.
    EXPECT_EQ(attempts, 2);
}

// The overall deadline (twenty seconds plus the extra time from the first step) ends a request whose receive phase
// would still run.
TEST_F(AsyncNetworkMessageTest, TheOverallDeadlineIsTheConnectPhasePlusTheExtraTime) {
    for (const std::uint32_t extraTime : {0u, 5000u}) {
        SCOPED_TRACE(extraTime);
        plat::ScopedVirtualClock clock;
        TestMessage message(&m_client, m_server, extraTime);
        message.connect = [] { return R::InProgress; };
        message.Poll();
        // Connecting at 19000 ms lets the receive phase run until 29000 ms, beyond both overall
        // deadlines: 20000 ms without extra time and 25000 ms with 5000. The advance of 1000 +
        // extraTime below lands exactly on the deadline, where the message must still be waiting.
        clock->Advance(19000);
        message.connect = nullptr;
        ASSERT_TRUE(PollUntilConnected(message));
        test::ScopedFd peer = m_listener.Accept();
        clock->Advance(1000 + extraTime);
        message.Poll();
        EXPECT_TRUE(message.finished.empty());
        clock->Advance(1);
        message.Poll();
        EXPECT_EQ(message.finished, std::vector<R>{R::ConnectionTimedOut});
    }
}

TEST_F(AsyncNetworkMessageTest, ConnectFailuresAreReportedByPhaseAndKind) {
    // Each row holds what the connect step answers, the line expected in the log, and the outcome
    // reported. The rounds share one client and so one log, so a line must differ from the other
    // rows' lines for its count to be 1. The value 99 matches no named result here and must still
    // reach OnFinished unchanged.
    const struct {
        R result;
        const wchar_t* line;
        R finished;
    } cases[] = {
        {R::ProxyUnavailable,
         L"test_request failure: 'Cannot connect', 'ProxyUnavailable', cannot connect to proxy server",
         R::ProxyUnavailable},
        {R::UnknownServerError, L"test_request failure: 'Cannot connect', 'UnknownServerError', Cannot resolve host",
         R::UnknownServerError},
        {R::TlsError, L"test_request failure: 'Cannot connect', 'TlsError', Cannot establish secure connection",
         R::TlsError},
        // Connected without a connection is no success.
        {R::Success, L"test_request failure: 'Cannot connect', 'Success'", R::NetworkError},
        {static_cast<R>(99), L"test_request failure: 'Cannot connect', <unspecified network error>",
         static_cast<R>(99)},
    };
    for (const auto& entry : cases) {
        TestMessage message(&m_client, m_server);
        message.connect = [&] { return entry.result; };
        message.Poll();
        EXPECT_EQ(message.finished, std::vector<R>{entry.finished}) << static_cast<int>(entry.result);
        EXPECT_EQ(Logged(entry.line), 1u) << static_cast<int>(entry.result);
    }
}

TEST_F(AsyncNetworkMessageTest, AnUnreachableProxyReachesTheCompletionAsProxyUnavailable) {
    test::RefusingPort proxy;
    // Set before the first poll, because the TCP connection is created inside the first Connect.
    UseProxy("HTTP", FormatAddress(proxy.Address(), 0, false, true));
    TestMessage message(&m_client, m_server);
    ASSERT_TRUE(PollUntilFinished(message));
    EXPECT_EQ(message.finished, std::vector<R>{R::ProxyUnavailable});
    EXPECT_EQ(Logged(L"test_request failure: 'Cannot connect', 'ProxyUnavailable', cannot connect to proxy server"),
              1u);
}

TEST_F(AsyncNetworkMessageTest, APeerThatClosesBeforeReplyingFailsTheReceivePhase) {
    TestMessage message(&m_client, m_server);
    ASSERT_TRUE(PollUntilConnected(message));
    test::ScopedFd peer = m_listener.Accept();
    // Ten bytes are only a part of the envelope, so the close arrives in the middle of a reply.
    ASSERT_TRUE(test::WriteAll(peer.Get(), Envelope("{}").substr(0, 10)));
    peer.Reset();
    ASSERT_TRUE(PollUntilFinished(message));
    EXPECT_EQ(message.finished, std::vector<R>{R::NetworkError});
    EXPECT_EQ(Logged(L"test_request failure: 'Failed to get the reply', 'NetworkError', Unknown network error"), 1u);
}

TEST_F(AsyncNetworkMessageTest, AFailedSendFailsTheSendPhase) {
    TestMessage message(&m_client, m_server);
    test::ScopedFd peer;
    // Runs between connecting and sending. The reset has to arrive before the send, because a send
    // into a connection still open would succeed locally and the failure would then show up while
    // receiving.
    message.beforeSend = [&](CConnection& connection) {
        peer = m_listener.Accept();
        test::CloseWithReset(peer);
        // The reset has arrived once the connection reads as ended.
        test::Eventually([&] { return connection.CheckReadReady(); });
    };
    ASSERT_TRUE(PollUntilFinished(message));
    EXPECT_EQ(message.finished, std::vector<R>{R::NetworkError});
    EXPECT_EQ(Logged(L"test_request failure: 'Unable to send', 'NetworkError', Unknown network error"), 1u);
}

TEST_F(AsyncNetworkMessageTest, ResetRunsTheCommandAgain) {
    TestMessage message(&m_client, m_server);
    message.connect = [] { return R::ConnectionError; };
    message.Poll();
    ASSERT_EQ(message.finished.size(), 1u);
    // Without Reset, another poll must not retry the failed command.
    message.Poll();
    EXPECT_EQ(message.finished.size(), 1u);

    // Dropping the hook sends the second run through the real TCP connection, which this message
    // has not created yet.
    message.connect = nullptr;
    message.Reset();
    EXPECT_FALSE(message.IsFinished());
    ASSERT_TRUE(PollUntilConnected(message));
    test::ScopedFd peer = m_listener.Accept();
    ASSERT_TRUE(test::WriteAll(peer.Get(), Envelope("[]")));
    ASSERT_TRUE(PollUntilFinished(message));
    EXPECT_EQ(message.replies, std::vector<std::string>{"[]"});
}

}  // namespace
