#pragma once

#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include "platform/kernel/Thread.h"
#include "platform/kernel/Types.h"

namespace plat {

// Winsock's error codes, with the values the callers test; the layer's socket functions report these rather than
// errno values.
constexpr int WSA_NOT_ENOUGH_MEMORY = 8;
constexpr int WSAEINTR = 10004;
constexpr int WSAEACCES = 10013;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEMFILE = 10024;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEALREADY = 10037;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAEPROTONOSUPPORT = 10043;
constexpr int WSAESOCKTNOSUPPORT = 10044;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETDOWN = 10050;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAEISCONN = 10056;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAESHUTDOWN = 10058;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSASYSCALLFAILURE = 10107;
constexpr int WSATYPE_NOT_FOUND = 10109;
constexpr int WSAHOST_NOT_FOUND = 11001;
constexpr int WSATRY_AGAIN = 11002;
constexpr int WSANO_RECOVERY = 11003;
constexpr int WSANO_DATA = 11004;

// A thread's socket error is its last error, as on the original system.
inline int WSAGetLastError() {
    return static_cast<int>(GetLastError());
}
inline void WSASetLastError(int error) {
    SetLastError(static_cast<DWORD>(error));
}

// The Winsock error code of a system error number.
int WinsockErrorFromErrno(int error);

// Sockets are the system's descriptors, so that tests may set options on them directly.
using SOCKET = int;
constexpr SOCKET INVALID_SOCKET = -1;
constexpr int SOCKET_ERROR = -1;
constexpr int SD_BOTH = SHUT_RDWR;

// Network events of an event selection: arrivals to read, and the completion of a connect.
constexpr int FD_READ_BIT = 0;
constexpr long FD_READ = 1L << FD_READ_BIT;
constexpr int FD_CONNECT_BIT = 4;
constexpr long FD_CONNECT = 1L << FD_CONNECT_BIT;
constexpr int FD_MAX_EVENTS = 10;

using WSAEVENT = HANDLE;

struct WSANETWORKEVENTS {
    long lNetworkEvents = 0;
    int iErrorCode[FD_MAX_EVENTS] = {};
};

// Every function below gives SOCKET_ERROR (INVALID_SOCKET, false) on failure and sets the thread's socket error.

SOCKET socket(int family, int type, int protocol);
// Ends any event selection of the socket, then closes it.
int closesocket(SOCKET s);
int shutdown(SOCKET s, int how);
// FIONBIO switches non-blocking mode (argument non-zero) on or off; FIONREAD gives the count of unread bytes.
int ioctlsocket(SOCKET s, unsigned long command, unsigned long* argument);
int setsockopt(SOCKET s, int level, int name, const void* value, socklen_t length);
// Connects; a non-blocking socket gives SOCKET_ERROR with WSAEWOULDBLOCK while the connect goes on.
int WSAConnect(SOCKET s, const sockaddr* address, socklen_t length);
// A blocking socket sends everything before it returns, as Winsock does; a non-blocking one sends what fits.
// Never raises SIGPIPE.
int send(SOCKET s, const void* buffer, int length, int flags);
int recv(SOCKET s, void* buffer, int length, int flags);
// One datagram to `address`, or the next one received with its sender (`*addressLength` in, the sender's length
// out). A datagram longer than `length` is cut, as Winsock does, and gives WSAEMSGSIZE. An ICMP "port unreachable"
// for an earlier datagram of an IPv4 datagram socket gives WSAECONNRESET on the next receive, as with Winsock.
int sendto(SOCKET s, const void* buffer, int length, int flags, const sockaddr* address, socklen_t addressLength);
int recvfrom(SOCKET s, void* buffer, int length, int flags, sockaddr* address, socklen_t* addressLength);
int bind(SOCKET s, const sockaddr* address, socklen_t length);
int getsockname(SOCKET s, sockaddr* address, socklen_t* length);
// Reads a numeric address text; 1 when it is one of `family`, 0 when it is not, -1 for an unknown family.
int inet_pton(int family, const char* text, void* address);

// One piece of a gathered send.
struct WSABUF {
    unsigned long len = 0;
    const char* buf = nullptr;
};
// Sends the pieces in order as one stream, as `send` does with their concatenation; `sent` (when given) gets the
// count of bytes sent. Gives 0 on success.
int WSASend(SOCKET s, const WSABUF* buffers, DWORD count, DWORD* sent, DWORD flags);

// Manual-reset events for event selection.
WSAEVENT WSACreateEvent();
bool WSACloseEvent(WSAEVENT event);
// Associates `event` with the socket's `networkEvents` (FD_READ, FD_CONNECT) and makes the socket non-blocking.
// The event is set when bytes or a datagram wait to be read (reported again after each recv or recvfrom that
// leaves more), and when a connect started after this call completes, successfully or not. A null event or no
// events ends the selection. Event selection stands on the socket poller: the event is set from its thread.
int WSAEventSelect(SOCKET s, WSAEVENT event, long networkEvents);
// Hands out and forgets the events recorded since the last call, and resets `event` when given.
int WSAEnumNetworkEvents(SOCKET s, WSAEVENT event, WSANETWORKEVENTS* events);

// `select` for one socket: waits up to `milliseconds` on the layer's clock until the socket can be read (or has
// ended) or written. Gives 1 when it can, 0 at the time-out, SOCKET_ERROR for a socket that is not open.
enum class SocketWait { Read, Write };
int WaitForSocket(SOCKET s, SocketWait what, DWORD milliseconds);

// WaitForMultipleObjects for any one of `handles` that also ends once `s` can be read (or has ended): WAIT_OBJECT_0 +
// count then. While the socket is readable the waiting thread counts as running, not idle, as the socket poller is
// about to wake it.
DWORD WaitForObjectsOrReadable(DWORD count, const HANDLE* handles, SOCKET s, DWORD milliseconds);

}  // namespace plat
