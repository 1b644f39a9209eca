#include <gtest/gtest.h>

#include <cerrno>
#include <future>
#include <string>
#include <thread>

#include "platform/Sync.h"
#include "platform/VirtualClock.h"
#include "platform/Winsock.h"
#include "tests/support/LoopbackListener.h"
#include "tests/support/RefusingPort.h"
#include "tests/support/VirtualTime.h"

namespace {

using plat::SOCKET;

const sockaddr* AsAddress(const sockaddr_in& address) {
    return reinterpret_cast<const sockaddr*>(&address);
}

SOCKET NewTcpSocket() {
    return plat::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
}

// A connected pair: a socket of the layer and the accepted peer.
struct ConnectedPair {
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
    EXPECT_EQ(plat::WSAEventSelect(s, event, plat::FD_CONNECT), 0);
    EXPECT_FALSE(test::IsBlocking(s));
    const int connected = plat::WSAConnect(s, AsAddress(address), sizeof address);
    EXPECT_TRUE(connected == 0 || plat::WSAGetLastError() == plat::WSAEWOULDBLOCK);
    int error = -1;
    if (plat::WaitForSingleObject(event, 10000) == plat::WAIT_OBJECT_0) {
        plat::WSANETWORKEVENTS events;
        EXPECT_EQ(plat::WSAEnumNetworkEvents(s, event, &events), 0);
        EXPECT_EQ(events.lNetworkEvents, plat::FD_CONNECT);
        error = events.iErrorCode[plat::FD_CONNECT_BIT];
        // Taking the events resets the event and forgets them.
        EXPECT_EQ(plat::WaitForSingleObject(event, 0), plat::WAIT_TIMEOUT);
        EXPECT_EQ(plat::WSAEnumNetworkEvents(s, event, &events), 0);
        EXPECT_EQ(events.lNetworkEvents, 0);
    }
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
    ASSERT_TRUE(listener.WaitForQueued());
    // The listener's queue is full: this connect goes on until the socket is closed.
    const SOCKET s = NewTcpSocket();
    const plat::WSAEVENT event = plat::WSACreateEvent();
    plat::WSAEventSelect(s, event, plat::FD_CONNECT);
    EXPECT_EQ(plat::WSAConnect(s, AsAddress(listener.Address()), sizeof(sockaddr_in)), plat::SOCKET_ERROR);
    EXPECT_EQ(plat::WSAGetLastError(), plat::WSAEWOULDBLOCK);
    EXPECT_EQ(plat::closesocket(s), 0);
    EXPECT_EQ(plat::WaitForSingleObject(event, 0), plat::WAIT_TIMEOUT);
    plat::WSACloseEvent(event);
}

TEST(WinsockTest, WaitForSocketTimesOutOnTheClock) {
    plat::ScopedVirtualClock clock;
    ConnectedPair pair;
    auto result = std::async(std::launch::async,
                             [&] { return plat::WaitForSocket(pair.socket.Get(), plat::SocketWait::Read, 15000); });
    EXPECT_TRUE(test::HoldsOnlyAfter(
        *clock, [&] { return test::IsReady(result); }, 15000));
    EXPECT_EQ(result.get(), 0);
}

TEST(WinsockTest, WaitForSocketWakesWhenBytesArrive) {
    plat::ScopedVirtualClock clock;
    ConnectedPair pair;
    auto result = std::async(std::launch::async,
                             [&] { return plat::WaitForSocket(pair.socket.Get(), plat::SocketWait::Read, 15000); });
    ASSERT_TRUE(clock->WaitForSleepers(1));
    ASSERT_TRUE(test::WriteAll(pair.peer.Get(), "x"));
    EXPECT_EQ(result.get(), 1);
    EXPECT_EQ(plat::WaitForSocket(pair.socket.Get(), plat::SocketWait::Write, 0), 1);
}

TEST(WinsockTest, WaitForSocketRefusesWhatIsNoSocket) {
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
    ASSERT_EQ(plat::WaitForSocket(pair.socket.Get(), plat::SocketWait::Read, 10000), 1);
    unsigned long available = 0;
    EXPECT_EQ(plat::ioctlsocket(pair.socket.Get(), FIONREAD, &available), 0);
    EXPECT_EQ(available, 3u);
    EXPECT_EQ(plat::ioctlsocket(pair.socket.Get(), FIONCLEX, &available), plat::SOCKET_ERROR);
    EXPECT_EQ(plat::WSAGetLastError(), plat::WSAEINVAL);

    char bytes[8];
    EXPECT_EQ(plat::recv(pair.socket.Get(), bytes, sizeof bytes, 0), 3);

    test::CloseWithReset(pair.peer);
    ASSERT_EQ(plat::WaitForSocket(pair.socket.Get(), plat::SocketWait::Read, 10000), 1);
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
    ASSERT_EQ(plat::setsockopt(pair.socket.Get(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
    std::string payload(1 << 20, '\0');
    for (std::size_t i = 0; i < payload.size(); ++i) {
        payload[i] = static_cast<char>(i * 7);
    }
    std::string received;
    std::thread reader([&] { received = test::ReadExactly(pair.peer.Get(), payload.size()); });
    EXPECT_EQ(plat::send(pair.socket.Get(), payload.data(), static_cast<int>(payload.size()), 0),
              static_cast<int>(payload.size()));
    reader.join();
    EXPECT_TRUE(received == payload);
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
    const plat::WSABUF pieces[] = {{header.size(), header.data()}, {0, nullptr}, {body.size(), body.data()}};
    std::string received;
    std::thread reader([&] { received = test::ReadExactly(pair.peer.Get(), header.size() + body.size()); });
    plat::DWORD sent = 0;
    EXPECT_EQ(plat::WSASend(pair.socket.Get(), pieces, 3, &sent, 0), 0);
    reader.join();
    EXPECT_EQ(sent, header.size() + body.size());
    EXPECT_TRUE(received == header + body);

    pair.peer.Reset();
    EXPECT_TRUE(test::Eventually(
        [&] { return plat::WSASend(pair.socket.Get(), pieces, 1, nullptr, 0) == plat::SOCKET_ERROR; }));
}

TEST(WinsockTest, SystemErrorsMapToWinsockCodes) {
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
