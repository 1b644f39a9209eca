/*
 * Exercises the TCP connection class against real sockets on loopback: connecting at once or in
 * steps, blocking and non-blocking sends, reads, reconnects and closing. The fixture owns one
 * connection, a listener for its peer and a client that records the log, so tests check the result
 * code, the socket's state, the bytes that reach the peer and the lines logged. Time-outs run on a
 * virtual clock. Sends larger than the socket buffers need a second thread, because one side must
 * read while the other writes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "net/CTcpConnectionWin32.h"
#include "platform/kernel/VirtualClock.h"
#include "platform/net/AddressResolution.h"
#include "tests/net/ConnectionTestSupport.h"
#include "tests/support/LoopbackListener.h"
#include "tests/support/RecordingClient.h"
#include "tests/support/RefusingPort.h"
#include "tests/support/VirtualTime.h"

namespace {

using R = ConnectionResult;

constexpr std::size_t kMiB = 1 << 20;

// Bytes i * 13 alone would repeat every 256 positions; adding i / 251 shifts the pattern slowly,
// so that a lost or moved block shows. Byte 0 is 0, while byte 256 is 3328 + 1, which is 1 in
// eight bits.
SharedBytes Pattern(std::size_t size) {
    auto bytes = MakeSharedBytesOfSize(size);
    for (std::size_t i = 0; i < size; ++i) {
        (*bytes)[i] = static_cast<std::uint8_t>(i * 13 + i / 251);
    }
    return bytes;
}

class TcpConnectionTest : public ::testing::Test {
protected:
    R ConnectTo(const test::LoopbackListener& listener) {
        const CNetworkLocation location = test::LocationOf(listener.Address());
        return m_connection.Connect(&location);
    }

    // Steps a step-wise connect as a job runner would, until it gives other than InProgress.
    R ConnectStepwise(const CNetworkLocation& location) { return test::ConnectStepwise(m_connection, location); }

    // Connects to a peer that reads slowly: small buffers on both sides keep a large send from fitting.
    test::ScopedFd ConnectToSlowPeer(test::LoopbackListener& listener) {
        // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and cannot stand
        // in a function that returns one.
        EXPECT_EQ(ConnectTo(listener), R::Success);
        const int small = 16384;
        ::setsockopt(m_connection.GetSocket(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        return listener.Accept();
    }

    // Continues the pending send while the peer reads, until it finished or failed.
    void FinishSend() {
        // Asking IsSendFinished is what moves the rest along, as nothing else in this loop sends.
        // The wait for a writable socket keeps the loop from spinning.
        test::Eventually([&] {
            plat::WaitForSocket(m_connection.GetSocket(), plat::SocketWait::Write, 100);
            return m_connection.IsSendFinished() || m_connection.IsSendFailed();
        });
    }

    std::size_t Logged(const std::wstring& text) { return m_client.Log().Count(text); }

    // Declared before the connection, which keeps a pointer to it, and therefore destroyed after
    // it.
    test::RecordingClient m_client;
    CTcpConnectionWin32 m_connection{&m_client, false};
    test::LoopbackListener m_listener;
};

TEST_F(TcpConnectionTest, ConnectsSendsReadsAndCloses) {
    ASSERT_EQ(ConnectTo(m_listener), R::Success);
    test::ScopedFd peer = m_listener.Accept();
    ASSERT_TRUE(peer.IsValid());
    EXPECT_TRUE(m_connection.IsConnected());
    EXPECT_TRUE(m_connection.HasSocket());
    EXPECT_TRUE(m_connection.IsTcp());
    EXPECT_FALSE(m_connection.IsTls());
    EXPECT_EQ(m_connection.GetReadSocket(), m_connection.GetSocket());
    EXPECT_EQ(m_connection.GetTlsSession(), nullptr);
    EXPECT_TRUE(test::IsBlocking(m_connection.GetSocket()));
    CNetworkLocation address;
    m_connection.GetAddress(address);
    EXPECT_EQ(address.address.sin_port, m_listener.Address().sin_port);

    EXPECT_EQ(m_connection.SendShared(test::SharedBytesOf("hello"), 5, true, true), R::Success);
    // Offset 2 and length 4 pick "tail" out of "--tail--"; with the 5 bytes of "hello" the peer
    // gets exactly 9.
    EXPECT_EQ(m_connection.Send(test::SharedBytesOf("--tail--"), 2, 4, false, true), R::Success);
    EXPECT_EQ(test::ReadExactly(peer.Get(), 9), "hellotail");
    EXPECT_TRUE(m_connection.IsSendFinished());
    EXPECT_FALSE(m_connection.IsSendFailed());

    EXPECT_FALSE(m_connection.CheckReadReady());
    EXPECT_FALSE(m_connection.HasPendingData());
    ASSERT_TRUE(test::WriteAll(peer.Get(), "world"));
    // Even on loopback the bytes arrive a moment after the peer's write, so the state is polled
    // and not checked once.
    EXPECT_TRUE(test::Eventually([&] { return m_connection.CheckReadReady() && m_connection.HasPendingData(); }));
    // A buffer too small for what arrived is replaced by one that holds it all.
    SharedBytes buffer = MakeSharedBytesOfSize(2);
    std::size_t size = 2;
    EXPECT_EQ(m_connection.Read(buffer, size, true), R::Success);
    EXPECT_EQ(test::TextOf(buffer, size), "world");
    EXPECT_TRUE(m_connection.IsReadOk());
    EXPECT_FALSE(m_connection.IsReadFailed());

    m_connection.Close();
    EXPECT_FALSE(m_connection.IsConnected());
    m_connection.GetAddress(address);
    EXPECT_EQ(address.address.sin_port, 0);
    // The peer asks for one byte and gets none, which shows that Close ended the stream on its
    // side too.
    EXPECT_EQ(test::ReadExactly(peer.Get(), 1), "");
}

TEST_F(TcpConnectionTest, ASecondConnectWhileConnectedGivesInProgressAndChangesNothing) {
    ASSERT_EQ(ConnectTo(m_listener), R::Success);
    const plat::SOCKET socket = m_connection.GetSocket();
    test::LoopbackListener other;
    // InProgress here does not mean that a connect to the other listener is under way: the socket
    // and the address stay those of the first.
    EXPECT_EQ(ConnectTo(other), R::InProgress);
    EXPECT_EQ(m_connection.GetSocket(), socket);
    CNetworkLocation address;
    m_connection.GetAddress(address);
    EXPECT_EQ(address.address.sin_port, m_listener.Address().sin_port);
}

TEST_F(TcpConnectionTest, ReconnectMovesOnlyToAnotherLocation) {
    ASSERT_EQ(ConnectTo(m_listener), R::Success);
    const plat::SOCKET socket = m_connection.GetSocket();
    // The same address, port and TCP flag, whatever the host text and the rank.
    CNetworkLocation same = test::LocationOf(m_listener.Address());
    same.text = "supernode.example:28225";
    same.rank = 7;
    // Three refusals with the same result: the location already in use, no location, and a new
    // location with 0 as second argument. None of them may disturb the open connection, which the
    // unchanged socket confirms.
    EXPECT_EQ(m_connection.Reconnect(&same, 1), R::UnknownServerError);
    EXPECT_EQ(m_connection.Reconnect(nullptr, 1), R::UnknownServerError);
    test::LoopbackListener other;
    const CNetworkLocation next = test::LocationOf(other.Address());
    EXPECT_EQ(m_connection.Reconnect(&next, 0), R::UnknownServerError);
    EXPECT_EQ(m_connection.GetSocket(), socket);

    EXPECT_EQ(m_connection.Reconnect(&next, 1), R::Success);
    EXPECT_TRUE(other.Accept().IsValid());
    CNetworkLocation address;
    m_connection.GetAddress(address);
    EXPECT_EQ(address.address.sin_port, other.Address().sin_port);
}

TEST_F(TcpConnectionTest, APeerThatClosesGivesGracefullyClosedWithNoBytes) {
    ASSERT_EQ(ConnectTo(m_listener), R::Success);
    m_listener.Accept().Reset();
    SharedBytes buffer = MakeSharedBytesOfSize(64);
    std::size_t size = 64;
    // The size goes in as the room in the buffer and comes out as the bytes read, so it must fall
    // from 64 to 0 here.
    EXPECT_EQ(m_connection.Read(buffer, size, true), R::ConnectionGracefullyClosed);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(Logged(L"(NETWORK) Tcp conn has been closed"), 1u);
    // Reads do not touch the read state: the connection does not count as failed for it.
    EXPECT_FALSE(m_connection.IsReadFailed());
}

TEST_F(TcpConnectionTest, APeerThatResetsGivesConnectionReset) {
    ASSERT_EQ(ConnectTo(m_listener), R::Success);
    test::ScopedFd peer = m_listener.Accept();
    // The peer drops the connection with a reset and not an orderly close, which Read has to
    // report as a different result from the graceful case.
    test::CloseWithReset(peer);
    SharedBytes buffer;
    std::size_t size = 0;
    EXPECT_EQ(m_connection.Read(buffer, size, true), R::ConnectionReset);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(Logged(L"CTcpConn::Read::recvGLE:2746 / -1"), 1u);
}

TEST_F(TcpConnectionTest, ARefusedPortGivesConnectionErrorAndLeavesTheConnectionClosed) {
    test::RefusingPort port;
    const CNetworkLocation location = test::LocationOf(port.Address());
    EXPECT_EQ(m_connection.Connect(&location), R::ConnectionError);
    EXPECT_FALSE(m_connection.IsConnected());
    EXPECT_EQ(Logged(L"(NETWORK) Failed to connect to server [" + test::LocationText(port.Address()) + L"]"), 1u);
    // Closed again, so the connect can be tried anew.
    EXPECT_EQ(m_connection.Connect(&location), R::ConnectionError);
}

TEST_F(TcpConnectionTest, LocationsAreResolvedWhenTheyHaveNoPort) {
    EXPECT_EQ(m_connection.Connect(nullptr), R::UnknownServerError);

    plat::ScopedAddressResolver resolver;
    // A location from LocationOf carries its port and is used as it stands; these have only a
    // text, so Connect must look up the host and take the port from the text. The resolver knows
    // this one name, so the other fails.
    resolver.Add("server.talvik.test", "127.0.0.1");
    CNetworkLocation unknown;
    unknown.text = "nowhere.talvik.test:443";
    EXPECT_EQ(m_connection.Connect(&unknown), R::UnknownServerError);
    EXPECT_FALSE(m_connection.IsConnected());
    EXPECT_EQ(Logged(L"(NETWORK) Failed to resolve server [nowhere.talvik.test:443]"), 1u);

    CNetworkLocation known;
    // The port in a socket address is in network byte order and must be turned round before it is
    // written as a decimal number.
    known.text = "server.talvik.test:" + std::to_string(ntohs(m_listener.Address().sin_port));
    EXPECT_EQ(m_connection.Connect(&known), R::Success);
    EXPECT_TRUE(m_listener.Accept().IsValid());
}

TEST_F(TcpConnectionTest, AConnectThatIsNeverAnsweredFailsAfterTenSeconds) {
    plat::ScopedVirtualClock clock;
    // A listener whose queue is full drops further connection requests: the connect neither succeeds nor fails.
    test::LoopbackListener full(0);
    // With a backlog of 0, Linux still queues one connection, and this one takes that place.
    // Waiting until it is queued matters: otherwise the connect under test could get the place and
    // succeed.
    test::ScopedFd filler(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ASSERT_EQ(::connect(filler.Get(), reinterpret_cast<const sockaddr*>(&full.Address()), sizeof(sockaddr_in)), 0);
    ASSERT_TRUE(full.WaitForQueued());

    // The connect blocks, so it runs on another thread while this one moves the clock. The result
    // must not be ready before 10000 virtual milliseconds have passed, and must be ready then.
    auto result = test::CallOnLayerThread([&] { return ConnectTo(full); });
    EXPECT_TRUE(test::HoldsOnlyAfter(
        *clock, [&] { return test::IsReady(result); }, 10000));
    EXPECT_EQ(result.get(), R::ConnectionError);
    EXPECT_FALSE(m_connection.IsConnected());
    EXPECT_EQ(Logged(L"Failed to connect to server [" + test::LocationText(full.Address()) + L"]"), 1u);
}

TEST_F(TcpConnectionTest, ReadWaitsFifteenSecondsForBytes) {
    plat::ScopedVirtualClock clock;
    ASSERT_EQ(ConnectTo(m_listener), R::Success);
    test::ScopedFd peer = m_listener.Accept();
    SharedBytes buffer = MakeSharedBytesOfSize(16);
    std::size_t size = 16;
    auto result = test::CallOnLayerThread([&] { return m_connection.Read(buffer, size, true); });
    EXPECT_TRUE(test::HoldsOnlyAfter(
        *clock, [&] { return test::IsReady(result); }, 15000));
    // Running out of time counts as Success with a size of 0. A caller can tell it from a closed
    // peer only by the result, since the size is 0 in both cases.
    EXPECT_EQ(result.get(), R::Success);
    EXPECT_EQ(size, 0u);

    // A read without waiting reads nothing; it only marks the read state good.
    ASSERT_TRUE(test::WriteAll(peer.Get(), "kept"));
    ASSERT_TRUE(test::Eventually([&] { return m_connection.HasPendingData(); }));
    size = 16;
    EXPECT_EQ(m_connection.Read(buffer, size, false), R::Success);
    EXPECT_TRUE(m_connection.IsReadOk());
    // All 4 bytes are still queued in the socket, so a later read that waits can fetch them.
    EXPECT_EQ(test::QueuedBytes(m_connection.GetSocket()), 4);
}

TEST_F(TcpConnectionTest, OperationsOnAClosedConnectionAreRefused) {
    SharedBytes buffer = MakeSharedBytesOfSize(8);
    std::size_t size = 8;
    EXPECT_EQ(m_connection.Read(buffer, size, true), R::NetworkError);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(m_connection.SendShared(buffer, 8, false, true), R::NetworkError);
    EXPECT_TRUE(m_connection.IsReadFailed());
    EXPECT_FALSE(m_connection.CheckReadReady());
    EXPECT_FALSE(m_connection.HasPendingData());
    // Nothing to send is no failure, connected or not.
    EXPECT_EQ(m_connection.SendShared(nullptr, 8, false, true), R::Success);
    EXPECT_EQ(m_connection.SendShared(buffer, 0, false, true), R::Success);
    // Each line is expected once although three sends were made: the null buffer and the zero size
    // return before the socket is looked at and log nothing.
    for (const wchar_t* line : {L"(NETWORK) CTcpConn::Read::invsocket", L"(NETWORK) CTcpConn::Send::invsocket",
                                L"(NETWORK) tcp:irf invsocket", L"(NETWORK) CTcpConn::CheckReadReady::invsocket"}) {
        EXPECT_EQ(Logged(line), 1u) << line;
    }
}

TEST_F(TcpConnectionTest, ARangeOutsideTheBufferIsNotSent) {
    ASSERT_EQ(ConnectTo(m_listener), R::Success);
    const SharedBytes bytes = test::SharedBytesOf("abcd");
    // The buffer has 4 bytes: 2 + 3 ends past it, offset 5 starts past it, and a length of 5 is
    // too long. 1 + 3 just fits. The peer then reads "bcd" first, so the refused calls sent
    // nothing and left the connection usable.
    EXPECT_EQ(m_connection.Send(bytes, 2, 3, false, true), R::NetworkError);
    EXPECT_EQ(m_connection.Send(bytes, 5, 1, false, true), R::NetworkError);
    EXPECT_EQ(m_connection.SendShared(bytes, 5, false, true), R::NetworkError);
    EXPECT_EQ(m_connection.Send(bytes, 1, 3, false, true), R::Success);
    EXPECT_EQ(test::ReadExactly(m_listener.Accept().Get(), 3), "bcd");
}

TEST_F(TcpConnectionTest, ANonBlockingSendToASlowPeerFinishesLaterAndLeavesTheSocketBlocking) {
    test::LoopbackListener slow(16, 16384);
    test::ScopedFd peer = ConnectToSlowPeer(slow);
    const SharedBytes payload = Pattern(kMiB);
    // One MiB is far more than the small buffers take, so part of it must stay pending, and the
    // socket stays non-blocking until that rest is gone.
    EXPECT_EQ(m_connection.SendShared(payload, kMiB, false, false), R::InProgress);
    EXPECT_FALSE(test::IsBlocking(m_connection.GetSocket()));
    EXPECT_FALSE(m_connection.IsSendFinished());
    EXPECT_FALSE(m_connection.IsSendFailed());
    // The connection shares the caller's buffer while it still has bytes of it to send.
    EXPECT_GT(payload.use_count(), 1);

    std::string received;
    // The peer has to drain the stream while FinishSend pushes, or the buffers would stay full and
    // neither side would get on.
    std::thread reader([&] { received = test::ReadExactly(peer.Get(), kMiB); });
    FinishSend();
    reader.join();
    EXPECT_TRUE(m_connection.IsSendFinished());
    // Compared inside EXPECT_TRUE, so that a mismatch does not print a megabyte of text twice.
    EXPECT_TRUE(received == test::TextOf(payload, kMiB));
    EXPECT_TRUE(test::IsBlocking(m_connection.GetSocket()));
    EXPECT_EQ(payload.use_count(), 1);
}

TEST_F(TcpConnectionTest, ANewNonBlockingSendDropsThePendingRest) {
    test::LoopbackListener slow(16, 16384);
    test::ScopedFd peer = ConnectToSlowPeer(slow);
    ASSERT_EQ(m_connection.SendShared(Pattern(kMiB), kMiB, false, false), R::InProgress);
    // The peer's window may have taken a little more meanwhile, so the tail may fit at once.
    const R tail = m_connection.SendShared(test::SharedBytesOf("tail"), 4, false, false);
    EXPECT_TRUE(tail == R::InProgress || tail == R::Success) << static_cast<int>(tail);
    // The message is checked in two pieces because the number of bytes between them depends on how
    // much the kernel took.
    EXPECT_EQ(Logged(L"(NETWORK) CTcpConn::Send: connection still has "), 1u);
    EXPECT_EQ(Logged(L" bytes peding"), 1u);

    std::thread closer([&] {
        FinishSend();
        m_connection.Close();
    });
    // Asks for more than can arrive, so the read ends only when the closer thread closes the
    // connection. A total below one MiB plus 4 proves that some of the first payload was dropped,
    // and the ending shows that the new send went out whole.
    std::string received = test::ReadExactly(peer.Get(), 2 * kMiB);
    closer.join();
    EXPECT_LT(received.size(), kMiB + 4);
    EXPECT_EQ(received.substr(received.size() - 4), "tail");
}

TEST_F(TcpConnectionTest, ABlockingSendEndsNonBlockingMode) {
    test::LoopbackListener slow(16, 16384);
    test::ScopedFd peer = ConnectToSlowPeer(slow);
    ASSERT_EQ(m_connection.SendShared(Pattern(kMiB), kMiB, false, false), R::InProgress);
    // The blocking send can wait for room in the buffers, so it needs its own thread while this
    // one reads. Close then ends the read, which asks for more than will come.
    std::thread sender([&] {
        EXPECT_EQ(m_connection.SendShared(test::SharedBytesOf("end"), 3, false, true), R::Success);
        EXPECT_TRUE(test::IsBlocking(m_connection.GetSocket()));
        m_connection.Close();
    });
    const std::string received = test::ReadExactly(peer.Get(), 2 * kMiB);
    sender.join();
    // Only the ending is checked; how much of the first payload precedes it is left open.
    EXPECT_EQ(received.substr(received.size() - 3), "end");
    EXPECT_EQ(Logged(L"(NETWORK) CTcpConn::Send: socket is in non-blocking mode"), 1u);
}

TEST_F(TcpConnectionTest, ASendPendingAtCloseNeverReachesTheNextConnection) {
    test::LoopbackListener slow(16, 16384);
    test::ScopedFd first = ConnectToSlowPeer(slow);
    const SharedBytes payload = Pattern(kMiB);
    ASSERT_EQ(m_connection.SendShared(payload, kMiB, false, false), R::InProgress);
    m_connection.Close();
    // Close must let go of the shared buffer, leaving the test as its only owner.
    EXPECT_EQ(payload.use_count(), 1);

    ASSERT_EQ(ConnectTo(m_listener), R::Success);
    test::ScopedFd second = m_listener.Accept();
    EXPECT_TRUE(test::IsBlocking(m_connection.GetSocket()));
    // Nothing has been sent on the new connection yet, and in this state the send counts as failed
    // and not finished, with a line in the log. A blocking send still works, and "ping" arriving
    // first shows that no old bytes were carried over.
    EXPECT_FALSE(m_connection.IsSendFinished());
    EXPECT_TRUE(m_connection.IsSendFailed());
    EXPECT_EQ(Logged(L"(NETWORK) CTcpConnectionWin32::IsSendFinished: inconsistent connection state"), 1u);
    EXPECT_EQ(m_connection.SendShared(test::SharedBytesOf("ping"), 4, false, true), R::Success);
    EXPECT_EQ(test::ReadExactly(second.Get(), 4), "ping");
}

TEST_F(TcpConnectionTest, AStepwiseConnectFinishesOnceAndRestoresBlockingMode) {
    const CNetworkLocation location = test::LocationOf(m_listener.Address());
    // The helper repeats the step for as long as it gets InProgress. A finished connect answers
    // InProgress as well, so the check after it calls ConnectAsync directly and just once.
    EXPECT_EQ(ConnectStepwise(location), R::Success);
    EXPECT_TRUE(m_listener.Accept().IsValid());
    EXPECT_TRUE(test::IsBlocking(m_connection.GetSocket()));
    // A step-wise connect that already finished only reports InProgress.
    EXPECT_EQ(m_connection.ConnectAsync(&location), R::InProgress);
}

TEST_F(TcpConnectionTest, AStepwiseConnectReportsItsFailures) {
    EXPECT_EQ(m_connection.ConnectAsync(nullptr), R::UnknownServerError);

    // No names are added, so the lookup fails. That failure comes from the very first call,
    // without an InProgress before it.
    plat::ScopedAddressResolver resolver;
    CNetworkLocation unknown;
    unknown.text = "nowhere.talvik.test:443";
    EXPECT_EQ(m_connection.ConnectAsync(&unknown), R::UnknownServerError);
    EXPECT_EQ(Logged(L"(NETWORK) Failed to resolve server [nowhere.talvik.test:443]"), 1u);
    EXPECT_FALSE(m_connection.IsConnected());

    test::RefusingPort port;
    // A refused port shows only once the connect is under way, so this case is stepped to its end.
    // The connection must be closed again afterwards, as after a blocking connect.
    EXPECT_EQ(ConnectStepwise(test::LocationOf(port.Address())), R::ConnectionError);
    EXPECT_FALSE(m_connection.IsConnected());
    EXPECT_EQ(Logged(L"(NETWORK) Async connect to server [" + test::LocationText(port.Address()) + L"] has failed [4]"),
              1u);
}

}  // namespace
