#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/CLock.h"
#include "net/CConnection.h"
#include "net/CNetworkLocation.h"
#include "net/CSocketSubscription.h"

class CClient;
class CSocketServer;

// A connection that talks by datagrams through the supernode link instead of a socket of its own: the link sends
// each message to the targets (and over its pipe where that applies), resends it until it is confirmed, matches
// the replies by the connection's name and reports back through the subscription. One send or read is outstanding
// at a time. The owner's thread calls the connection operations; the link's receiving thread calls the
// subscription operations; they share the states under the connection's lock, which is never held while calling
// the link. Make it with make_shared: the link holds it weakly as the subscription of its messages.
class CUdpConnectionWin32 : public CConnection,
                            public CSocketSubscription,
                            public std::enable_shared_from_this<CUdpConnectionWin32> {
public:
    static constexpr plat::DWORD kDefaultTimeoutMs = 10000;

    CUdpConnectionWin32(CClient* client, std::weak_ptr<CSocketServer> server);
    ~CUdpConnectionWin32() override;
    CUdpConnectionWin32(const CUdpConnectionWin32&) = delete;
    CUdpConnectionWin32& operator=(const CUdpConnectionWin32&) = delete;

    // Close, then Connect; true when connected.
    bool ConnectTo(const CNetworkLocation& location);
    // Makes this the connection that answers the message named `name`.
    bool SetReplyName(const std::string& name);

    ConnectionResult Connect(const CNetworkLocation* location) override;
    void Close() override;
    ConnectionResult Reconnect(const CNetworkLocation* locations, std::size_t count) override;
    void GetAddress(CNetworkLocation& location) override;
    bool IsConnected() override;
    bool IsReadOk() override;
    bool IsSendFinished() override;
    bool IsReadFailed() override;
    bool IsSendFailed() override;
    ConnectionResult Send(const SharedBytes& buffer, std::size_t offset, std::size_t length, bool expectReply,
                          bool wait) override;
    ConnectionResult SendShared(const SharedBytes& buffer, std::size_t length, bool expectReply, bool wait) override;
    ConnectionResult Read(SharedBytes& buffer, std::size_t& size, bool wait) override;
    std::string GetName() override;
    void SetName(const std::string& name) override;
    std::string NewRequestId() override;
    void SetTimeout(plat::DWORD milliseconds) override;
    bool HasPendingData() override;
    void Abort() override;
    plat::SOCKET GetSocket() override;
    plat::SOCKET GetReadSocket() override;
    CTlsSession* GetTlsSession() override;
    bool HasSocket() override;
    bool IsTcp() override;
    bool CheckReadReady() override;
    void SetTls(bool tls) override;
    bool IsTls() override;

    void OnDelivered() override;
    void OnSendFailed(ConnectionResult code) override;
    void OnPacket(const SharedBytes& envelope, std::size_t length) override;
    void OnReadFailed(ConnectionResult code) override;

private:
    // Makes the event on first use and resets it; gives it.
    plat::HANDLE PrepareEvent();
    // Waits for a callback up to the time-out; false when none came.
    bool WaitForCallback(plat::HANDLE event);
    // Ends the outstanding operation and wakes its waiter; called by the callbacks with the lock held.
    void Finish();
    ConnectionResult WaitForDelivery(CSocketServer& server, plat::HANDLE event, const std::string& name);
    ConnectionResult HandOutReply(SharedBytes& buffer, std::size_t& size);

    CClient* m_client;
    std::weak_ptr<CSocketServer> m_server;
    mutable THREAD_MISC::CLock m_lock;
    std::vector<CNetworkLocation> m_targets;
    std::string m_name;
    std::string m_requestId;
    plat::HANDLE m_event = nullptr;
    bool m_busy = false;
    bool m_delivered = false;
    bool m_connected = false;
    plat::DWORD m_timeout = kDefaultTimeoutMs;
    std::uint64_t m_sendStart = 0;
    std::uint64_t m_readStart = 0;
    ConnectionResult m_sendState = ConnectionResult::Success;
    ConnectionResult m_readState = ConnectionResult::Success;
    // The replies received and not yet read, oldest first: a reply may come in several packets, and the link hands
    // over at once all that it kept before the read.
    std::deque<std::pair<SharedBytes, std::size_t>> m_replies;
};
