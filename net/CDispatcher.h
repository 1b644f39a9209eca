#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/CLock.h"
#include "foundation/CLockedString.h"
#include "net/CKeepAlives.h"
#include "net/CNetSocket.h"
#include "net/CReceiveContext.h"
#include "net/CSocketServer.h"
#include "net/CSupernodePipe.h"
#include "net/IKeepAliveLink.h"
#include "net/LinkRun.h"
#include "net/ReplyWaitTable.h"
#include "net/SendRecordTable.h"
#include "platform/kernel/Thread.h"

class CClient;

// The supernode link: the client's datagram socket and its pipe to the supernode. Every command and media packet
// the network pushes arrives here, is parsed, confirmed, filtered for duplicates and handed to the connection
// subscription; every message to a contact's locations and every live media packet leaves through it. It runs the
// keep-alives, the delivery confirmations, the resends and the routing of replies.
//
// Each run, from Start to Stop, has two threads: the accepting thread receives datagrams and queues them; the
// receiving thread reads the pipe and the queue, parses, confirms, resends, keeps alive and calls the subscription.
// The accepting thread sleeps until a datagram comes. The receiving thread runs its cycles 20 ms apart while bytes
// wait on the pipe or a keep-alive's answer is awaited on it; otherwise it sleeps until a datagram is queued, bytes
// reach the pipe, a call gives it something to do, the stop comes or the next keep-alive, resend or expiry falls due.
// Each run's threads share the run's own stop flag, replaced at every start and stop, and take their locks through
// timed guards with it, so that a stop never waits behind a held lock. A stop waits 5 s for each thread; one that stays
// longer (in a callback, say) keeps its run's state to itself, goes no further once its callback returns, and is waited
// for by the destructor. Any other thread may send, wait for replies, set the pipe and change the keep-alives. Made
// with make_shared: the reply connections it makes hold it weakly.
class CDispatcher : public CSocketServer, public std::enable_shared_from_this<CDispatcher>, private IKeepAliveLink {
public:
    explicit CDispatcher(CClient* client);
    ~CDispatcher() override;
    CDispatcher(const CDispatcher&) = delete;
    CDispatcher& operator=(const CDispatcher&) = delete;

    bool Start(const SocketServerStart& start) override;
    bool Stop() override;
    bool SendTo(const std::string& id, const std::string& replyId, const CNetworkLocation* locations, std::size_t count,
                const SharedBytes& payload, std::size_t length,
                const std::shared_ptr<CSocketSubscription>& subscription, bool expectReply,
                std::uint32_t timeoutMs) override;
    bool SendMedia(const std::string& mid, const std::string& pid, const CNetworkLocation* location,
                   const SharedBytes& payload, std::size_t length, unsigned duration) override;
    bool WaitForReply(const std::string& id, const std::shared_ptr<CSocketSubscription>& subscription,
                      std::uint32_t timeoutMs) override;
    bool Forget(const std::string& id) override;
    bool DetachSubscription(const std::string& id) override;
    std::string NewRequestId() override;
    std::uint16_t GetUdpPort() override;
    void SetPipe(const std::shared_ptr<CConnection>& connection, const SharedBytes& initialData) override;
    bool IsReceiving() override;
    bool HasPipe() override;
    void ClosePipeSocket() override;
    void SwitchToTcpOnly(bool sendStatus) override;
    bool IsUdpReliable() override;

    // The network name ("nw") of the supernode keep-alive.
    void SetNetworkName(const std::string& name);
    // The local address of the datagram socket as the system reports it, with an empty text.
    CNetworkLocation GetLocalUdpAddress();

    void ResetKeepAlivePeriods(std::uint32_t supernodePeriod, std::uint32_t supernodeExtraTime,
                               std::uint32_t relayPeriod, std::uint32_t relayExtraTime);
    void RestartSnKeepAlive(const CNetworkLocation& location);
    void RestartRlKeepAlive(const CNetworkLocation& location);
    void PauseRelayKeepAlive();
    void ResumeRelayKeepAlive();
    // Whether the supernode sent an "AL " notification since the last call.
    bool TakeAlReceived();

protected:
    // The accepting thread's wait for the datagram socket's event or its readability (WAIT_OBJECT_0 + 1); a seam for
    // tests of a failing wait.
    virtual plat::DWORD WaitForDatagrams(plat::HANDLE event, plat::DWORD milliseconds);

private:
    using StopFlag = std::shared_ptr<std::atomic<bool>>;
    struct ThreadStart;

    static plat::DWORD AcceptingThreadProc(void* argument);
    static plat::DWORD ReceivingThreadProc(void* argument);
    plat::HANDLE StartRunThread(plat::THREAD_START_ROUTINE routine, const std::shared_ptr<LinkRun>& run);
    void EndRunThread(plat::HANDLE& thread, const wchar_t* name);
    StopFlag CurrentStop() const;
    void InstallFreshStop();

    // Accepting thread.
    plat::DWORD AccThread(const std::atomic<bool>& stop);
    plat::DWORD FailStart(int error, const wchar_t* text, plat::DWORD exitCode);
    bool BindDatagramSocket(plat::SOCKET socket);
    bool ReceiveDatagram(plat::SOCKET socket, std::vector<std::uint8_t>& buffer);

    // Receiving thread. Every step that may call out is followed by a look at the run's stop flag: a stopped run
    // goes no further.
    plat::DWORD ReceivingThread(LinkRun& run);
    void WaitForWork(const LinkRun& run);
    std::uint64_t NextDue(const LinkRun& run);
    static plat::DWORD WaitUntil(std::uint64_t tick);
    void WakeReceivingThread();
    SharedBytes BuildKeepAliveEnvelope();
    void RunCycle(LinkRun& run, std::vector<std::shared_ptr<CReceiveContext>>& own);
    bool GrabDatagrams(std::vector<std::shared_ptr<CReceiveContext>>& own, const std::atomic<bool>& stop);
    void ServeDatagrams(std::vector<std::shared_ptr<CReceiveContext>>& own, LinkRun& run);
    void ServePipe(LinkRun& run);
    void FeedPending(const SharedBytes& buffer, LinkRun& run);
    void EndPipe(const std::shared_ptr<CConnection>& connection, LinkRun& run);
    void RunResends(LinkRun& run);
    int Transmit(const CSendRecord& record, const std::atomic<bool>& stop);
    void ReportUnresponsive(const LinkRun& run);

    // Received bytes.
    void OnReceivedChunk(CReceiveContext& context, std::span<const std::uint8_t> chunk, LinkRun& run);
    bool OnRawDatagram(CReceiveContext& context, std::span<const std::uint8_t> chunk);
    void ParseMessages(CReceiveContext& context, std::size_t chunkLength, LinkRun& run);
    void OnMessage(CReceiveContext& context, LinkRun& run);
    void ConfirmDelivery(const CReceiveContext& context, const LinkRun& run);
    void OnKeepAliveEnvelope(const CReceiveContext& context, bool supernodeAnswer);
    void OnConfirmation(CReceiveContext& context, bool asReply, const LinkRun& run);
    void DeliverCommand(CReceiveContext& context, LinkRun& run);
    void OnMediaPacket(CReceiveContext& context, const LinkRun& run);
    static CConnectionSubscription* Subscription(const LinkRun& run);

    // Sending.
    std::size_t CountUsableLocations(std::span<const CNetworkLocation> locations);
    void BuildPipeHeader(CSendRecord& record, std::span<const CNetworkLocation> locations);
    bool SendMediaOnPipe(const std::string& mid, const std::string& pid, const CNetworkLocation& location,
                         const SharedBytes& payload, std::size_t length, unsigned duration);
    bool SendMediaFrame(const std::string& mid, const std::string& pid, const CNetworkLocation& location,
                        const SharedBytes& payload, std::size_t length);

    // IKeepAliveLink, on the receiving thread.
    std::optional<ConnectionResult> SendKeepAliveOnPipe(const SharedBytes& envelope, std::size_t length,
                                                        const std::atomic<bool>& stop) override;
    int SendDatagram(const void* bytes, std::size_t length, const sockaddr_in& to) override;

    CClient* m_client;

    // Start and stop.
    THREAD_MISC::CLock m_mainLock;
    std::atomic<bool> m_started = false;
    mutable THREAD_MISC::CLock m_stopLock;
    StopFlag m_stop;
    plat::HANDLE m_acceptingThread = nullptr;
    plat::HANDLE m_receivingThread = nullptr;
    // Threads of earlier runs that did not end in time; the destructor waits for them.
    std::vector<plat::HANDLE> m_lingering;
    std::atomic<std::uint64_t> m_cycleStart = 0;
    // The receiving thread waits for its next cycle: it is receiving, however long ago its last cycle began.
    std::atomic<bool> m_waitingForWork = false;

    // Run parameters; set by Start before the threads start. The subscription and the key are the run's own.
    std::uint32_t m_bindAddress = 0;
    std::atomic<std::uint16_t> m_requestedPort = 0;
    std::atomic<std::uint16_t> m_boundPort = 0;
    CLockedString m_networkName;

    // The datagram socket: owned by the accepting thread while it runs, closed by Stop.
    CNetSocket m_udp;
    std::atomic<plat::SOCKET> m_udpHandle = plat::INVALID_SOCKET;
    plat::HANDLE m_udpEvent;
    // Ends the receiving thread's wait for a cycle: set when a datagram is queued, and by the stop.
    plat::HANDLE m_arrivalEvent;
    // Set by every call that changes what falls due: the receiving thread works out its wait again.
    plat::HANDLE m_changeEvent;
    plat::HANDLE m_startupEvent;
    // The accepting thread's start-up failure, written before it sets the start-up event.
    bool m_acceptFailed = false;
    int m_lastSocketError = 0;
    std::wstring m_errorText;

    // Datagrams queued by the accepting thread for the receiving thread.
    THREAD_MISC::CLock m_queueLock;
    std::vector<std::shared_ptr<CReceiveContext>> m_datagrams;

    CSupernodePipe m_pipe;
    SendRecordTable m_sendRecords;
    ReplyWaitTable m_replyWaits;
    CKeepAlives m_keepAlives;

    // Media sending: the run's user name and the work buffer.
    THREAD_MISC::CLock m_mediaLock;
    std::string m_userName;
    std::vector<std::uint8_t> m_work;
    // Where the last UDP message or media frame went, for diagnosis.
    CLockedString m_lastUdpTarget;
};
