/*
 * Exercises the Winsock layer against real loopback sockets: connects, waits, transfers,
 * datagrams, event selection and the translation of errno values to Winsock codes. TCP tests
 * mostly start from a ConnectedPair, where the layer's socket is under test and the peer is driven
 * by test helpers; UDP tests use BoundDatagramSocket. Tests of timeouts put a ScopedVirtualClock
 * in place first and run the wait on another thread, so that the test thread can move or watch the
 * clock. A Winsock error code is read right after the call that failed, before another call can
 * replace it.
 */
#include <gtest/gtest.h>

#include <poll.h>

#include <cerrno>
#include <future>
#include <string>
#include <thread>

#include "platform/kernel/Sync.h"
#include "platform/kernel/VirtualClock.h"
#include "platform/net/Winsock.h"
#include "tests/support/LoopbackListener.h"
#include "tests/support/RefusingPort.h"
#include "tests/support/VirtualTime.h"

namespace {

using plat::SOCKET;

// The result points into the argument, so it must not be kept beyond the lifetime of that address.
const sockaddr* AsAddress(const sockaddr_in& address) {
    return reinterpret_cast<const sockaddr*>(&address);
}

SOCKET NewTcpSocket() {
    return plat::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
}

// A connected pair: a socket of the layer and the accepted peer.
struct ConnectedPair {
    // The listener and the socket are members with initializers, so both exist before this body
    // runs. The connect completes through the listener's queue, which lets one thread connect
    // first and accept afterwards.
    ConnectedPair() {
        EXPECT_EQ(plat::WSAConnect(socket.Get(), AsAddress(listener.Address()), sizeof(sockaddr_in)), 0);
        peer = listener.Accept();
        EXPECT_TRUE(peer.IsValid());
    }

    test::LoopbackListener listener;
    test::ScopedFd socket{NewTcpSocket()};
    test::ScopedFd peer;
};

// The connect's outcome as the event selection reports it; -1 when the event was not set within 10 s.
int SelectedConnectError(SOCKET s, const sockaddr_in& address) {
    const plat::WSAEVENT event = plat::WSACreateEvent();
    // The selection comes before the connect so that its outcome cannot be missed. It also turns
    // the socket non-blocking, as the next check confirms.
    EXPECT_EQ(plat::WSAEventSelect(s, event, plat::FD_CONNECT), 0);
    EXPECT_FALSE(test::IsBlocking(s));
    const int connected = plat::WSAConnect(s, AsAddress(address), sizeof address);
    // A non-blocking connect may finish at once or still be under way. Both are fine here, as the
    // final outcome is taken from the event.
    EXPECT_TRUE(connected == 0 || plat::WSAGetLastError() == plat::WSAEWOULDBLOCK);
    int error = -1;
    if (plat::WaitForSingleObject(event, 10000) == plat::WAIT_OBJECT_0) {
        plat::WSANETWORKEVENTS events;
        EXPECT_EQ(plat::WSAEnumNetworkEvents(s, event, &events), 0);
        EXPECT_EQ(events.lNetworkEvents, plat::FD_CONNECT);
        // Error codes are kept per event kind: FD_CONNECT is the mask bit, FD_CONNECT_BIT the
        // index into the array. 0 means the connect succeeded.
        error = events.iErrorCode[plat::FD_CONNECT_BIT];
        // Taking the events resets the event and forgets them.
        EXPECT_EQ(plat::WaitForSingleObject(event, 0), plat::WAIT_TIMEOUT);
        EXPECT_EQ(plat::WSAEnumNetworkEvents(s, event, &events), 0);
        EXPECT_EQ(events.lNetworkEvents, 0);
    }
    // The selection is cancelled before the event is closed, so the socket is not left tied to a
    // closed handle.
    plat::WSAEventSelect(s, nullptr, 0);
    plat::WSACloseEvent(event);
    return error;
}

TEST(WinsockTest, EventSelectionReportsHowAConnectEnded) {
    test::LoopbackListener listener;
    test::ScopedFd accepted(NewTcpSocket());
    EXPECT_EQ(SelectedConnectError(accepted.Get(), listener.Address()), 0);

    test::RefusingPort port;
    test::ScopedFd refused(NewTcpSocket());
    EXPECT_EQ(SelectedConnectError(refused.Get(), port.Address()), plat::WSAECONNREFUSED);
}

TEST(WinsockTest, ClosingASocketEndsItsSelection) {
    test::LoopbackListener listener(0);
    test::ScopedFd filler(NewTcpSocket());
    ASSERT_EQ(plat::WSAConnect(filler.Get(), AsAddress(listener.Address()), sizeof(sockaddr_in)), 0);
    // The filler is never accepted and keeps its place in the queue. Waiting until it is there
    // makes sure the next connect finds no room.
    ASSERT_TRUE(listener.WaitForQueued());
    // The listener's queue is full: this connect goes on until the socket is closed.
    const SOCKET s = NewTcpSocket();
    const plat::WSAEVENT event = plat::WSACreateEvent();
    plat::WSAEventSelect(s, event, plat::FD_CONNECT);
    EXPECT_EQ(plat::WSAConnect(s, AsAddress(listener.Address()), sizeof(sockaddr_in)), plat::SOCKET_ERROR);
    EXPECT_EQ(plat::WSAGetLastError(), plat::WSAEWOULDBLOCK);
    EXPECT_EQ(plat::closesocket(s), 0);
    // With a zero timeout this only looks at the event: closing the socket must not signal the
    // connect that was still pending.
    EXPECT_EQ(plat::WaitForSingleObject(event, 0), plat::WAIT_TIMEOUT);
    plat::WSACloseEvent(event);
}

TEST(WinsockTest, WaitForSocketTimesOutOnTheClock) {
    plat::ScopedVirtualClock clock;
    ConnectedPair pair;
    // The 15000 ms run on the virtual clock. The wait sits on another thread because this one has
    // to take the clock forward.
    auto result =
        test::CallOnLayerThread([&] { return plat::WaitForSocket(pair.socket.Get(), plat::SocketWait::Read, 15000); });
    EXPECT_TRUE(test::HoldsOnlyAfter(
        *clock, [&] { return test::IsReady(result); }, 15000));
    // WaitForSocket answers 0 for a timeout, 1 for a ready socket and SOCKET_ERROR for a failure.
    EXPECT_EQ(result.get(), 0);
}

TEST(WinsockTest, WaitForSocketWakesWhenBytesArrive) {
    plat::ScopedVirtualClock clock;
    ConnectedPair pair;
    auto result =
        test::CallOnLayerThread([&] { return plat::WaitForSocket(pair.socket.Get(), plat::SocketWait::Read, 15000); });
    // Lets the other thread settle into its wait before the byte is written. Otherwise the byte
    // could be there first, and no wake-up would be tested.
    ASSERT_TRUE(clock->WaitUntilIdle());
    ASSERT_TRUE(test::WriteAll(pair.peer.Get(), "x"));
    EXPECT_EQ(result.get(), 1);
    // A fresh connection has room in its send buffer, so a write wait succeeds even with no time
    // to wait.
    EXPECT_EQ(plat::WaitForSocket(pair.socket.Get(), plat::SocketWait::Write, 0), 1);
}

// Waits in real time until the layer's end of `pair` has bytes to read.
bool Readable(const ConnectedPair& pair) {
    pollfd watched{pair.socket.Get(), POLLIN, 0};
    // Uses the system's poll directly, so the virtual clock plays no part. A timeout (0) and a
    // failure (-1) both count as not readable.
    return ::poll(&watched, 1, 10000) == 1;
}

// The wait for objects that also watches a socket ends for a signalled object, for bytes to read, or on the clock.
// While the bytes wait, the waiting thread is not idle: a test that waits for idleness finds the wait ended.
TEST(WinsockTest, AWaitForObjectsOrASocketEndsForEitherOrOnTheClock) {
    plat::ScopedVirtualClock clock;
    ConnectedPair pair;
    // An auto-reset event that starts clear: the wait that SetEvent ends also consumes the signal,
    // so the third wait below can end only for the socket or the clock.
    const plat::HANDLE event = plat::CreateEvent(false, false);
    const auto wait = [&] {
        return test::CallOnLayerThread(
            [&] { return plat::WaitForObjectsOrReadable(1, &event, pair.socket.Get(), 15000); });
    };

    auto timedOut = wait();
    EXPECT_TRUE(test::HoldsOnlyAfter(
        *clock, [&] { return test::IsReady(timedOut); }, 15000));
    EXPECT_EQ(timedOut.get(), plat::WAIT_TIMEOUT);

    auto signalled = wait();
    ASSERT_TRUE(clock->WaitUntilIdle());
    plat::SetEvent(event);
    EXPECT_EQ(signalled.get(), plat::WAIT_OBJECT_0);

    auto readable = wait();
    ASSERT_TRUE(clock->WaitUntilIdle());
    ASSERT_TRUE(test::WriteAll(pair.peer.Get(), "x"));
    // The bytes must have arrived before idleness is asked for. Otherwise the clock could be idle
    // with the thread still waiting, and the check after it would fail.
    ASSERT_TRUE(Readable(pair));
    ASSERT_TRUE(clock->WaitUntilIdle());
    EXPECT_TRUE(test::IsReady(readable));
    // The socket takes the index after the last object: with one object, index 0 is the event and
    // 1 the socket.
    EXPECT_EQ(readable.get(), plat::WAIT_OBJECT_0 + 1);
    plat::CloseHandle(event);
}

TEST(WinsockTest, WaitForSocketRefusesWhatIsNoSocket) {
    // One value that is invalid by definition and one descriptor number that is not expected to be
    // open; both must give the same error.
    for (const SOCKET s : {plat::INVALID_SOCKET, 999999}) {
        EXPECT_EQ(plat::WaitForSocket(s, plat::SocketWait::Read, 10), plat::SOCKET_ERROR) << s;
        EXPECT_EQ(plat::WSAGetLastError(), plat::WSAENOTSOCK);
    }
}

TEST(WinsockTest, ErrorsOfTransfersAreWinsockCodes) {
    ConnectedPair pair;
    unsigned long nonBlocking = 1;
    ASSERT_EQ(plat::ioctlsocket(pair.socket.Get(), FIONBIO, &nonBlocking), 0);
    EXPECT_FALSE(test::IsBlocking(pair.socket.Get()));
    char byte = 0;
    EXPECT_EQ(plat::recv(pair.socket.Get(), &byte, 1, 0), plat::SOCKET_ERROR);
    EXPECT_EQ(plat::WSAGetLastError(), plat::WSAEWOULDBLOCK);

    ASSERT_TRUE(test::WriteAll(pair.peer.Get(), "abc"));
    // Arrival over loopback is not tied to the return of the write, so the test waits before it
    // counts the bytes.
    ASSERT_EQ(plat::WaitForSocket(pair.socket.Get(), plat::SocketWait::Read, 10000), 1);
    unsigned long available = 0;
    EXPECT_EQ(plat::ioctlsocket(pair.socket.Get(), FIONREAD, &available), 0);
    EXPECT_EQ(available, 3u);
    // A request that exists on the system but that the layer does not accept is refused, not
    // passed over silently.
    EXPECT_EQ(plat::ioctlsocket(pair.socket.Get(), FIONCLEX, &available), plat::SOCKET_ERROR);
    EXPECT_EQ(plat::WSAGetLastError(), plat::WSAEINVAL);

    char bytes[8];
    // Empties the socket, so that the next readiness can only come from the reset.
    EXPECT_EQ(plat::recv(pair.socket.Get(), bytes, sizeof bytes, 0), 3);

    test::CloseWithReset(pair.peer);
    ASSERT_EQ(plat::WaitForSocket(pair.socket.Get(), plat::SocketWait::Read, 10000), 1);
    // The reset makes the socket readable, and this receive collects the error. The send further
    // down therefore may see either the reset again or a connection already shut down.
    EXPECT_EQ(plat::recv(pair.socket.Get(), bytes, sizeof bytes, 0), plat::SOCKET_ERROR);
    EXPECT_EQ(plat::WSAGetLastError(), plat::WSAECONNRESET);
    // Sending to a peer that is gone fails without a broken-pipe signal.
    EXPECT_EQ(plat::send(pair.socket.Get(), "x", 1, 0), plat::SOCKET_ERROR);
    const int error = plat::WSAGetLastError();
    EXPECT_TRUE(error == plat::WSAECONNRESET || error == plat::WSAESHUTDOWN) << error;
}

TEST(WinsockTest, BlockingSendSendsEverythingThroughSmallBuffers) {
    ConnectedPair pair;
    const int small = 16384;
    // The payload is 1048576 bytes, 64 times the size asked for here, so the send has to go on
    // through many partial transfers.
    ASSERT_EQ(plat::setsockopt(pair.socket.Get(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
    std::string payload(1 << 20, '\0');
    for (std::size_t i = 0; i < payload.size(); ++i) {
        // The pattern repeats every 256 bytes, so a piece lost, doubled or moved by another
        // distance shows up in the comparison.
        payload[i] = static_cast<char>(i * 7);
    }
    std::string received;
    // The reader must run alongside the send: with nobody draining the peer, the buffers would
    // fill and the blocking send would never return.
    std::thread reader([&] { received = test::ReadExactly(pair.peer.Get(), payload.size()); });
    EXPECT_EQ(plat::send(pair.socket.Get(), payload.data(), static_cast<int>(payload.size()), 0),
              static_cast<int>(payload.size()));
    reader.join();
    // Compared inside EXPECT_TRUE so that a mismatch does not print a megabyte of bytes.
    EXPECT_TRUE(received == payload);
}

// A UDP socket of the layer bound to a port of the system's choice on 127.0.0.1.
struct BoundDatagramSocket {
    BoundDatagramSocket() {
        address.sin_family = AF_INET;
        EXPECT_EQ(plat::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr), 1);
        EXPECT_EQ(plat::bind(socket.Get(), AsAddress(address), sizeof address), 0);
        // The bind used port 0, which lets the system choose. Reading the name back overwrites
        // address with the real port, which other sockets need to send here.
        socklen_t length = sizeof address;
        EXPECT_EQ(plat::getsockname(socket.Get(), reinterpret_cast<sockaddr*>(&address), &length), 0);
        EXPECT_NE(address.sin_port, 0);
    }

    int SendTo(const BoundDatagramSocket& to, const std::string& bytes) const {
        return plat::sendto(socket.Get(), bytes.data(), static_cast<int>(bytes.size()), 0, AsAddress(to.address),
                            sizeof to.address);
    }

    test::ScopedFd socket{plat::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)};
    // Zeroed, so the port is 0 until the constructor has bound the socket.
    sockaddr_in address{};
};

TEST(WinsockTest, DatagramsTravelWholeWithTheirSender) {
    BoundDatagramSocket a;
    BoundDatagramSocket b;
    EXPECT_EQ(a.SendTo(b, "hello"), 5);
    ASSERT_EQ(plat::WaitForSocket(b.socket.Get(), plat::SocketWait::Read, 10000), 1);
    char bytes[16];
    sockaddr_in sender{};
    // Goes in as the room available and comes back as the size of the address written.
    socklen_t length = sizeof sender;
    EXPECT_EQ(plat::recvfrom(b.socket.Get(), bytes, sizeof bytes, 0, reinterpret_cast<sockaddr*>(&sender), &length), 5);
    EXPECT_EQ(std::string(bytes, 5), "hello");
    EXPECT_EQ(length, sizeof sender);
    EXPECT_EQ(sender.sin_port, a.address.sin_port);
    EXPECT_EQ(sender.sin_addr.s_addr, a.address.sin_addr.s_addr);

    // A datagram longer than the buffer is cut and reported, and the next one is not touched.
    EXPECT_EQ(a.SendTo(b, "0123456789"), 10);
    EXPECT_EQ(a.SendTo(b, "xy"), 2);
    ASSERT_EQ(plat::WaitForSocket(b.socket.Get(), plat::SocketWait::Read, 10000), 1);
    // Four bytes of room for a ten-byte datagram: "0123" is delivered, the call still fails, and
    // the other six bytes are dropped. The following receive must get "xy", not "456789".
    EXPECT_EQ(plat::recvfrom(b.socket.Get(), bytes, 4, 0, nullptr, nullptr), plat::SOCKET_ERROR);
    EXPECT_EQ(plat::WSAGetLastError(), plat::WSAEMSGSIZE);
    EXPECT_EQ(std::string(bytes, 4), "0123");
    EXPECT_EQ(plat::recvfrom(b.socket.Get(), bytes, sizeof bytes, 0, nullptr, nullptr), 2);
}

// An ICMP "port unreachable" for a datagram sent to a closed port is reported once, as Winsock reports it, by the
// receive after it; a send made meanwhile is not failed by it, and datagrams go on arriving afterwards.
TEST(WinsockTest, APortUnreachableIsReportedByTheNextReceiveOnly) {
    BoundDatagramSocket a;
    BoundDatagramSocket b;
    sockaddr_in closed{};
    {
        // Binding a socket and letting it close at the end of the block yields a port that was
        // just valid and now has no receiver. The address is copied out before that.
        const BoundDatagramSocket gone;
        closed = gone.address;
    }
    EXPECT_EQ(plat::sendto(a.socket.Get(), "lost", 4, 0, AsAddress(closed), sizeof closed), 4);
    ASSERT_EQ(plat::WaitForSocket(a.socket.Get(), plat::SocketWait::Read, 10000), 1) << "the error wakes a reader";
    // Sent while the error is still pending: the send must neither fail with it nor use it up, as
    // the next receive has to report it.
    EXPECT_EQ(a.SendTo(b, "after"), 5);
    char bytes[16];
    EXPECT_EQ(plat::recvfrom(a.socket.Get(), bytes, sizeof bytes, 0, nullptr, nullptr), plat::SOCKET_ERROR);
    EXPECT_EQ(plat::WSAGetLastError(), plat::WSAECONNRESET);
    // The socket is blocking, so without MSG_DONTWAIT this call would hang in the good case, where
    // the error is gone and no datagram is waiting.
    EXPECT_EQ(plat::recvfrom(a.socket.Get(), bytes, sizeof bytes, MSG_DONTWAIT, nullptr, nullptr), plat::SOCKET_ERROR);
    EXPECT_EQ(plat::WSAGetLastError(), plat::WSAEWOULDBLOCK) << "reported once";

    EXPECT_EQ(b.SendTo(a, "back"), 4);
    ASSERT_EQ(plat::WaitForSocket(a.socket.Get(), plat::SocketWait::Read, 10000), 1);
    EXPECT_EQ(plat::recvfrom(a.socket.Get(), bytes, sizeof bytes, 0, nullptr, nullptr), 4);
    ASSERT_EQ(plat::WaitForSocket(b.socket.Get(), plat::SocketWait::Read, 10000), 1);
    // These are the five bytes of "after", proof that the send made during the pending error
    // really went out.
    EXPECT_EQ(plat::recvfrom(b.socket.Get(), bytes, sizeof bytes, 0, nullptr, nullptr), 5);
}

TEST(WinsockTest, AddressTextsAndBindingFailuresAreReported) {
    in_addr address{};
    EXPECT_EQ(plat::inet_pton(AF_INET, "10.1.2.3", &address), 1);
    EXPECT_EQ(ntohl(address.s_addr), 0x0A010203u);
    // Text that is no address gives 0, while an unknown address family gives -1.
    EXPECT_EQ(plat::inet_pton(AF_INET, "host.example", &address), 0);
    EXPECT_EQ(plat::inet_pton(12345, "10.1.2.3", &address), -1);

    BoundDatagramSocket taken;
    test::ScopedFd second(plat::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
    // The address holds the port the system gave to the first socket, so this bind is bound to
    // collide.
    EXPECT_EQ(plat::bind(second.Get(), AsAddress(taken.address), sizeof taken.address), plat::SOCKET_ERROR);
    EXPECT_EQ(plat::WSAGetLastError(), plat::WSAEADDRINUSE);
}

// Read events follow Winsock: reported once, and again after a read that leaves more waiting.
TEST(WinsockTest, EventSelectionReportsArrivalsToRead) {
    plat::ScopedVirtualClock clock;
    BoundDatagramSocket sender;
    BoundDatagramSocket receiver;
    const plat::WSAEVENT event = plat::WSACreateEvent();
    ASSERT_EQ(plat::WSAEventSelect(receiver.socket.Get(), event, plat::FD_READ), 0);
    EXPECT_FALSE(test::IsBlocking(receiver.socket.Get()));
    EXPECT_EQ(plat::WaitForSingleObject(event, 0), plat::WAIT_TIMEOUT);

    EXPECT_EQ(sender.SendTo(receiver, "one"), 3);
    // Both datagrams are sent before the first read, so reading "one" leaves "two" waiting, and
    // the event has to be set a second time without a new arrival.
    EXPECT_EQ(sender.SendTo(receiver, "two"), 3);
    char bytes[8];
    for (const char* expected : {"one", "two"}) {
        ASSERT_EQ(plat::WaitForSingleObject(event, 10000), plat::WAIT_OBJECT_0) << expected;
        plat::WSANETWORKEVENTS events;
        // Enumerating comes before the read. It clears the event, and the read then sets it again
        // if more is waiting; the other way round, that second notice would be wiped out.
        ASSERT_EQ(plat::WSAEnumNetworkEvents(receiver.socket.Get(), event, &events), 0);
        EXPECT_EQ(events.lNetworkEvents, plat::FD_READ);
        EXPECT_EQ(events.iErrorCode[plat::FD_READ_BIT], 0);
        EXPECT_EQ(plat::recvfrom(receiver.socket.Get(), bytes, sizeof bytes, 0, nullptr, nullptr), 3);
        EXPECT_EQ(std::string(bytes, 3), expected);
    }
    // Nothing is left: a read finds nothing and the event stays clear while the clock runs on.
    EXPECT_EQ(plat::recvfrom(receiver.socket.Get(), bytes, sizeof bytes, 0, nullptr, nullptr), plat::SOCKET_ERROR);
    EXPECT_EQ(plat::WSAGetLastError(), plat::WSAEWOULDBLOCK);
    // Runs on another thread for the same reason as the socket waits: the 20 ms pass only on the
    // virtual clock.
    auto waited = test::CallOnLayerThread([&] { return plat::WaitForSingleObject(event, 20); });
    EXPECT_TRUE(test::HoldsOnlyAfter(
        *clock, [&] { return test::IsReady(waited); }, 20));
    EXPECT_EQ(waited.get(), plat::WAIT_TIMEOUT);

    plat::WSAEventSelect(receiver.socket.Get(), nullptr, 0);
    plat::WSACloseEvent(event);
}

TEST(WinsockTest, GatheredSendSendsThePiecesInOrderThroughSmallBuffers) {
    ConnectedPair pair;
    const int small = 16384;
    ASSERT_EQ(plat::setsockopt(pair.socket.Get(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
    const std::string header = "POST / HTTP/1.1\r\n\r\n";
    std::string body(1 << 20, '\0');
    for (std::size_t i = 0; i < body.size(); ++i) {
        body[i] = static_cast<char>(i * 11);
    }
    // The empty piece with a null pointer sits in the middle to check that the send steps over it
    // and goes on with the body.
    const plat::WSABUF pieces[] = {{header.size(), header.data()}, {0, nullptr}, {body.size(), body.data()}};
    std::string received;
    std::thread reader([&] { received = test::ReadExactly(pair.peer.Get(), header.size() + body.size()); });
    plat::DWORD sent = 0;
    EXPECT_EQ(plat::WSASend(pair.socket.Get(), pieces, 3, &sent, 0), 0);
    reader.join();
    // The count covers all pieces together: 19 header bytes and 1048576 body bytes make 1048595.
    EXPECT_EQ(sent, header.size() + body.size());
    EXPECT_TRUE(received == header + body);

    pair.peer.Reset();
    // The first sends after the peer has closed may still succeed, because the refusal has to
    // travel back first. So the send is repeated until it fails; the null pointer shows that the
    // count is optional.
    EXPECT_TRUE(test::Eventually(
        [&] { return plat::WSASend(pair.socket.Get(), pieces, 1, nullptr, 0) == plat::SOCKET_ERROR; }));
}

TEST(WinsockTest, SystemErrorsMapToWinsockCodes) {
    // The mapping is not one to one: EWOULDBLOCK and EINPROGRESS share a code, as do EBADF and
    // ENOTSOCK, so the errno cannot be recovered from the result. EIO gets the general code for a
    // failed system call, and 0 stays 0.
    const std::pair<int, int> cases[] = {
        {0, 0},
        {EWOULDBLOCK, plat::WSAEWOULDBLOCK},
        {EINPROGRESS, plat::WSAEWOULDBLOCK},
        {ECONNREFUSED, plat::WSAECONNREFUSED},
        {ECONNRESET, plat::WSAECONNRESET},
        {ECONNABORTED, plat::WSAECONNABORTED},
        {ETIMEDOUT, plat::WSAETIMEDOUT},
        {EBADF, plat::WSAENOTSOCK},
        {ENOTSOCK, plat::WSAENOTSOCK},
        {EPIPE, plat::WSAESHUTDOWN},
        {ENOTCONN, plat::WSAENOTCONN},
        {EHOSTUNREACH, plat::WSAEHOSTUNREACH},
        {ENETUNREACH, plat::WSAENETUNREACH},
        {EADDRINUSE, plat::WSAEADDRINUSE},
        {EMFILE, plat::WSAEMFILE},
        {ENOBUFS, plat::WSAENOBUFS},
        {EIO, plat::WSASYSCALLFAILURE},
    };
    for (const auto& [error, code] : cases) {
        EXPECT_EQ(plat::WinsockErrorFromErrno(error), code) << error;
    }
}

}  // namespace
