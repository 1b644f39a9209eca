/*
 * Makes a connect with a time limit by switching the socket to non-blocking mode and waiting on an
 * event for its outcome. After the socket check, success, failure and timeout all run through the
 * same cleanup.
 */
#include "net/ConnectWithEvents.h"

#include "net/CNetSocket.h"
#include "platform/kernel/Sync.h"

namespace {

constexpr plat::DWORD kConnectWaitMs = 10000;

bool WaitForConnect(plat::SOCKET s, plat::WSAEVENT event) {
    if (plat::WaitForSingleObject(event, kConnectWaitMs) != plat::WAIT_OBJECT_0) {
        return false;
    }
    plat::WSANETWORKEVENTS events;
    // FD_CONNECT is signalled for a failed connect too, so its error code decides.
    return plat::WSAEnumNetworkEvents(s, event, &events) == 0 && (events.lNetworkEvents & plat::FD_CONNECT) != 0 &&
           events.iErrorCode[plat::FD_CONNECT_BIT] == 0;
}

}  // namespace

bool ConnectWithEvents(CNetSocket& socket, const sockaddr_in& address) {
    if (!socket.IsOpen() || !socket.IsStream()) {
        return false;
    }
    const plat::SOCKET s = socket.Handle();
    socket.SetPeerAddress(address);
    unsigned long nonBlocking = 1;
    plat::ioctlsocket(s, FIONBIO, &nonBlocking);
    const plat::WSAEVENT event = plat::WSACreateEvent();
    plat::WSAEventSelect(s, event, plat::FD_CONNECT);
    bool connected = plat::WSAConnect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    // WSAEWOULDBLOCK means the connect is under way; any other error is final.
    if (!connected && plat::WSAGetLastError() == plat::WSAEWOULDBLOCK) {
        connected = WaitForConnect(s, event);
    }
    // The event selection must go first, because Winsock refuses blocking mode while one is
    // active.
    plat::WSAEventSelect(s, nullptr, 0);
    nonBlocking = 0;
    plat::ioctlsocket(s, FIONBIO, &nonBlocking);
    plat::WSACloseEvent(event);
    return connected;
}
