/*
 * Carries requests, replies, media and keep-alives over one UDP socket and an optional TCP pipe.
 * An accepting thread binds the socket and queues datagrams; a receiving thread parses them and
 * the pipe's bytes, hands out replies, commands and media, and runs resends and keep-alives in
 * cycles. Requests are only recorded by the caller and sent by the receiving thread, while media
 * goes out on the caller's own thread. Each run has its own stop flag. m_mainLock orders Start and
 * Stop, m_mediaLock guards the user name and the work buffer, and m_queueLock guards the datagram
 * queue.
 */
#include "net/CDispatcher.h"

#include <openssl/crypto.h>

#include <json/value.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include "contacts/vocabulary/NameTexts.h"
#include "foundation/CTimedLock.h"
#include "foundation/ClientLog.h"
#include "foundation/Clocks.h"
#include "foundation/Guid.h"
#include "foundation/NetworkAddressText.h"
#include "foundation/StartThread.h"
#include "foundation/vocabulary/TextConvert.h"
#include "net/CConnection.h"
#include "net/CConnectionSubscription.h"
#include "net/CPacketInfo.h"
#include "net/CProtocolParser.h"
#include "net/CUdpConnectionWin32.h"
#include "net/DueTicks.h"
#include "net/EnvelopeTemplates.h"
#include "net/LinkLog.h"
#include "net/MediaFrame.h"
#include "net/ParseBuffer.h"
#include "net/ParseLocation.h"
#include "platform/kernel/Sync.h"
#include "platform/net/Winsock.h"

namespace {

constexpr plat::DWORD kCycleWaitMs = 20;
constexpr plat::DWORD kStartupWaitMs = 30000;
constexpr plat::DWORD kThreadEndWaitMs = 5000;
constexpr plat::DWORD kStartFailurePauseMs = 1000;
constexpr std::uint64_t kReceivingWindowMs = 10000;
constexpr std::size_t kWorkBufferSize = 65535;
// Larger than the biggest IPv4 UDP payload of 65507 bytes, so no datagram is cut short on reading.
constexpr int kDatagramBufferSize = 65536;
constexpr plat::DWORD kCreateFailedExit = 6;
constexpr plat::DWORD kSetupFailedExit = 21;
constexpr std::uint64_t kDatagramMaxAgeMs = 30000;
// Raw keep-alive datagrams are shorter than this.
constexpr std::size_t kRawDatagramLimit = 21;
// A chunk must be shorter than this to be parsed at all.
constexpr std::size_t kChunkLimit = 8192;
// Must stay below kChunkLimit, or FeedPending would cut pieces that OnReceivedChunk refuses.
constexpr std::size_t kPendingPiece = 4096;
constexpr std::size_t kIncompleteLogAbove = 512;
constexpr std::size_t kConfirmBufferSize = 6000;
constexpr std::size_t kKeepAliveBufferSize = 1024;

bool StartsWith(std::span<const std::uint8_t> bytes, std::string_view text) {
    return bytes.size() >= text.size() && std::equal(text.begin(), text.end(), bytes.begin());
}

std::uintptr_t Identity(const void* object) {
    return reinterpret_cast<std::uintptr_t>(object);
}

}  // namespace

// The argument of a new thread: allocated by StartRunThread and freed by the thread itself. It
// shares the run, which therefore outlives a Stop that gave up waiting.
struct CDispatcher::ThreadStart {
    CDispatcher* self;
    std::shared_ptr<LinkRun> run;
};

CDispatcher::CDispatcher(CClient* client)
    : m_client(client),
      m_stop(std::make_shared<std::atomic<bool>>(false)),
      m_udp(client),
      m_udpEvent(plat::WSACreateEvent()),
      m_arrivalEvent(plat::CreateEvent(false, false)),
      m_changeEvent(plat::CreateEvent(false, false)),
      m_startupEvent(plat::CreateEvent(true, false)),
      m_pipe(client),
      m_sendRecords(client),
      m_replyWaits(client),
      m_keepAlives(client, *this),
      m_work(kWorkBufferSize) {}

CDispatcher::~CDispatcher() {
    Stop();
    // A thread that outlived its stop still uses this object until whatever held it returns; it then ends at once.
    for (const plat::HANDLE thread : m_lingering) {
        plat::WaitForSingleObject(thread, plat::INFINITE);
        plat::CloseHandle(thread);
    }
    // The handles go last, since a lingering thread may use them until the loop above has seen it
    // end.
    plat::WSACloseEvent(m_udpEvent);
    plat::CloseHandle(m_arrivalEvent);
    plat::CloseHandle(m_changeEvent);
    plat::CloseHandle(m_startupEvent);
}

// Waits until the accepting thread has reported the outcome of its bind through m_startupEvent,
// for at most 30 s. A failed bind leaves m_started set, so a further Start is refused until Stop
// has run; an empty user name or a missing subscription is refused before anything changes.
bool CDispatcher::Start(const SocketServerStart& start) {
    if (start.userName.empty() || !start.subscription) {
        return false;
    }
    THREAD_MISC::CGuard main(m_mainLock);
    if (m_started) {
        net::LogLink(m_client, kLogError, L"Dispatcher already started");
        return false;
    }
    m_started = true;
    m_keepAlives.StartRun(start);
    {
        THREAD_MISC::CGuard media(m_mediaLock);
        m_userName = start.userName;
    }
    m_bindAddress = start.bindAddress;
    m_requestedPort = start.udpPort;
    m_boundPort = 0;
    // The run gets a flag of its own before its threads exist: a thread left over from an earlier
    // run keeps its raised flag and is not revived by this start.
    InstallFreshStop();
    const auto run = std::make_shared<LinkRun>(CurrentStop(), start.subscription, start.keyPair);
    // Events left set by the last run would end the new waits at once, and a startup event still
    // set would report the bind before it happened.
    plat::ResetEvent(m_startupEvent);
    plat::ResetEvent(m_arrivalEvent);
    plat::ResetEvent(m_changeEvent);
    plat::ResetEvent(m_udpEvent);
    m_acceptFailed = false;
    m_lastSocketError = 0;
    m_errorText.clear();

    m_acceptingThread = StartRunThread(AcceptingThreadProc, run);
    // The order matters: m_acceptFailed is meaningful only once the event was signalled, as
    // FailStart sets it first.
    const bool started = m_acceptingThread &&
                         plat::WaitForSingleObject(m_startupEvent, kStartupWaitMs) == plat::WAIT_OBJECT_0 &&
                         !m_acceptFailed;
    if (!started) {
        net::LogLink(m_client, kLogError, L"Accepting thread start failure 0x%X", m_lastSocketError);
        net::LogLink(m_client, kLogError, L"%s", m_errorText);
    }
    // Started whatever became of the bind: it also serves the pipe, which needs no datagram
    // socket.
    m_receivingThread = StartRunThread(ReceivingThreadProc, run);
    return started;
}

// Ends both threads and then closes what they used. Without a started run it does nothing and
// gives true. It must not be called on one of the two threads, for example from a subscription
// event: it would wait 5 s for itself and then leave that thread lingering.
bool CDispatcher::Stop() {
    THREAD_MISC::CGuard main(m_mainLock);
    if (!m_started) {
        return true;
    }
    // Raised before the events are set, so that a thread woken by them finds the flag up instead
    // of going back to its wait.
    CurrentStop()->store(true);
    // Both threads may be waiting on the clock for long; their events wake them at once.
    plat::SetEvent(m_udpEvent);
    plat::SetEvent(m_arrivalEvent);
    EndRunThread(m_acceptingThread, L"accepting");
    EndRunThread(m_receivingThread, L"receiving");
    {
        // SendMediaFrame sends under this lock, so the socket is not closed in the middle of its
        // send.
        THREAD_MISC::CGuard media(m_mediaLock);
        m_udpHandle = plat::INVALID_SOCKET;
        m_udp.Close();
    }
    m_pipe.Drop();
    m_keepAlives.StopRun();
    // SendTo and WaitForReply test the current flag; with a fresh one they are no longer refused
    // once the run is over.
    InstallFreshStop();
    {
        THREAD_MISC::CGuard queue(m_queueLock);
        m_datagrams.clear();
    }
    m_started = false;
    return true;
}

// Ownership of the argument passes to the thread only when it has started; otherwise the
// unique_ptr frees it here.
plat::HANDLE CDispatcher::StartRunThread(plat::THREAD_START_ROUTINE routine, const std::shared_ptr<LinkRun>& run) {
    auto argument = std::make_unique<ThreadStart>(ThreadStart{this, run});
    plat::DWORD threadId = 0;
    const plat::HANDLE thread = StartThread(routine, argument.get(), 0, &threadId);
    if (thread) {
        argument.release();
    }
    return thread;
}

// A thread that does not end in time is left to end on its own: it holds its run's state, and its raised stop flag
// keeps it from going on once whatever holds it returns.
void CDispatcher::EndRunThread(plat::HANDLE& thread, const wchar_t* name) {
    if (!thread) {
        return;
    }
    if (plat::WaitForSingleObject(thread, kThreadEndWaitMs) == plat::WAIT_OBJECT_0) {
        plat::CloseHandle(thread);
    } else {
        net::LogLink(m_client, kLogError, L"Dispatcher stop gave up waiting for the %s thread after %u ms", name,
                     kThreadEndWaitMs);
        // The handle is kept so that the destructor can wait for the thread without a limit.
        m_lingering.push_back(thread);
    }
    thread = nullptr;
}

// Gives a shared copy, so a caller can go on reading its flag after InstallFreshStop has replaced
// m_stop.
CDispatcher::StopFlag CDispatcher::CurrentStop() const {
    THREAD_MISC::CGuard guard(m_stopLock);
    return m_stop;
}

void CDispatcher::InstallFreshStop() {
    THREAD_MISC::CGuard guard(m_stopLock);
    m_stop = std::make_shared<std::atomic<bool>>(false);
}

plat::DWORD CDispatcher::AcceptingThreadProc(void* argument) {
    const std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(argument));
    const plat::DWORD result = start->self->AccThread(*start->run->stop);
    // Frees what OpenSSL keeps for the calling thread, so it has to run on the thread itself once
    // its work is over.
    OPENSSL_thread_stop();
    return result;
}

plat::DWORD CDispatcher::ReceivingThreadProc(void* argument) {
    const std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(argument));
    const plat::DWORD result = start->self->ReceivingThread(*start->run);
    OPENSSL_thread_stop();
    return result;
}

// The socket's readability ends the wait as well as its read event, which follows it: so a test on virtual time sees
// this thread as about to run while a datagram waits, rather than asleep until the event is set.
plat::DWORD CDispatcher::WaitForDatagrams(plat::HANDLE event, plat::DWORD milliseconds) {
    return plat::WaitForObjectsOrReadable(1, &event, m_udpHandle, milliseconds);
}

// Transmits nothing itself: it stores a send record and opens a reply wait under the same id, then
// wakes the receiving thread, whose RunResends makes the transmissions. True therefore means
// queued, not sent. The payload is shared, not copied, so its bytes must not change while the
// record lives.
bool CDispatcher::SendTo(const std::string& id, const std::string& replyId, const CNetworkLocation* locations,
                         std::size_t count, const SharedBytes& payload, std::size_t length,
                         const std::shared_ptr<CSocketSubscription>& subscription, bool, std::uint32_t timeoutMs) {
    if (CurrentStop()->load() || id.empty() || !locations || count == 0 || !payload || length == 0 ||
        length > payload->size() || !subscription) {
        return false;
    }
    const std::span<const CNetworkLocation> targets(locations, count);
    if (CountUsableLocations(targets) == 0) {
        const CNetworkLocation& first = targets.front();
        net::LogLink(m_client, kLogError,
                     L"Dispatcher cannot send data to %s(%d total): no valid locations. TcpOnly=%d, UdpReliable=%d, "
                     L"havePipe=%d, SendViaTcpPipe=%d",
                     Utf8ToWide(FormatAddress(first.address, first.rank, first.tcp, false)), count,
                     static_cast<int>(m_keepAlives.IsTcpOnly()), static_cast<int>(m_keepAlives.IsUdpReliable()),
                     static_cast<int>(HasPipe()), static_cast<int>(first.relayed));
        return false;
    }
    const std::uint64_t now = GetTickCount64Ms();
    CSendRecord record;
    record.id = id;
    record.replyId = replyId;
    record.subscription = subscription;
    record.created = now;
    record.payload = payload;
    record.length = length;
    record.maxSends = CSendRecord::MaxSendsFor(timeoutMs);
    BuildPipeHeader(record, targets);
    // Logged but still queued: Transmit limits the part it replaces to the record's length, so on
    // the pipe such a message goes out as the bare header.
    if (!record.pipeHeader.empty() && length <= CSendRecord::kReplacedBytes) {
        net::LogLink(m_client, kLogError,
                     L"Dispatcher cannot send short message %d bytes over tcp pipe: missing MB header?", length);
    }
    m_sendRecords.Insert(std::move(record));
    m_replyWaits.Insert(id, now);
    WakeReceivingThread();
    return true;
}

// UDP locations count while UDP works; TCP locations above rank 10 count too, but only while there is a pipe.
std::size_t CDispatcher::CountUsableLocations(std::span<const CNetworkLocation> locations) {
    const bool udp = !m_keepAlives.IsTcpOnly() && m_keepAlives.IsUdpReliable();
    const bool pipe = HasPipe();
    return static_cast<std::size_t>(std::count_if(locations.begin(), locations.end(), [&](const auto& location) {
        // With UDP unusable and a pipe present, a TCP location of rank 11 counts and one of rank
        // 10 does not; while UDP works, the rank makes no difference. Without a pipe no TCP
        // location counts.
        return (udp || (location.tcp && location.rank > 10)) && (!location.tcp || pipe);
    }));
}

// Splits the locations: UDP ones become direct targets, and any TCP one turns the pipe on. TCP
// locations up to rank 99 are also listed in the header, so that two of them give the line "MB"
// and then "to:A,B". Those above 99 use the pipe without being named, and if none is listed the
// payload goes out unchanged.
void CDispatcher::BuildPipeHeader(CSendRecord& record, std::span<const CNetworkLocation> locations) {
    constexpr int kHighestListedRank = 99;
    std::string destinations;
    for (const auto& location : locations) {
        if (!location.tcp) {
            record.udpTargets.push_back(location);
            continue;
        }
        record.usePipe = true;
        if (location.rank <= kHighestListedRank) {
            destinations += destinations.empty() ? "" : ",";
            destinations += FormatAddress(location.address, 0, false, true);
        }
    }
    if (!destinations.empty()) {
        record.pipeHeader = "MB\nto:" + destinations + "\n";
    }
}

// Media gets no send record and is not resent: it goes out on the calling thread, by the pipe for
// a TCP location and by the socket otherwise. The test for socket and pipe only rules out having
// neither; when just the chosen one is missing, the send itself fails.
bool CDispatcher::SendMedia(const std::string& mid, const std::string& pid, const CNetworkLocation* location,
                            const SharedBytes& payload, std::size_t length, unsigned duration) {
    if (!location || !payload || length == 0 || length > payload->size()) {
        return false;
    }
    if (m_udpHandle == plat::INVALID_SOCKET && !HasPipe()) {
        return false;
    }
    return location->tcp ? SendMediaOnPipe(mid, pid, *location, payload, length, duration)
                         : SendMediaFrame(mid, pid, *location, payload, length);
}

bool CDispatcher::SendMediaOnPipe(const std::string& mid, const std::string& pid, const CNetworkLocation& location,
                                  const SharedBytes& payload, std::size_t length, unsigned duration) {
    // m_work and m_userName are shared with other media senders and with Start, so the lock is
    // held from formatting the header until the send is over.
    THREAD_MISC::CGuard media(m_mediaLock);
    const std::string destination = FormatAddress(location.address, 0, false, true);
    auto* text = reinterpret_cast<char*>(m_work.data());
    const std::size_t header = FormatMediaHeader(text, m_work.size(), m_userName.c_str(), destination.c_str(), "a",
                                                 mid.c_str(), pid.c_str(), duration, static_cast<unsigned>(length));
    // The limit covers header and payload together: with a header of 200 bytes, the longest
    // payload accepted is 65334 bytes.
    if (header == 0 || header + length >= kWorkBufferSize) {
        return false;
    }
    const PipeBytes parts[] = {{MakeSharedBytes({m_work.data(), header}), header}, {payload, length}};
    const auto result = m_pipe.Send(parts);
    return result && *result == ConnectionResult::Success;
}

// The frame's length field holds at most a signed 16-bit count; a longer payload cannot be described by it.
bool CDispatcher::SendMediaFrame(const std::string& mid, const std::string& pid, const CNetworkLocation& location,
                                 const SharedBytes& payload, std::size_t length) {
    if (length > INT16_MAX || MediaFrameHeader::kSize + length >= kWorkBufferSize) {
        return false;
    }
    // Ids that are not numbers, or are too large for their field, leave the 0 set here, since
    // from_chars writes nothing on an error: packet id "70000" becomes 0.
    std::int32_t messageId = 0;
    std::uint16_t packetId = 0;
    std::from_chars(mid.data(), mid.data() + mid.size(), messageId);
    std::from_chars(pid.data(), pid.data() + pid.size(), packetId);
    THREAD_MISC::CGuard media(m_mediaLock);
    WriteMediaFrame(m_work.data(), m_work.size(), static_cast<std::int16_t>(length), messageId, packetId);
    std::memcpy(m_work.data() + MediaFrameHeader::kSize, payload->data(), length);
    m_lastUdpTarget.Set(FormatAddress(location.address, location.rank, location.tcp, false));
    const std::size_t total = MediaFrameHeader::kSize + length;
    return SendDatagram(m_work.data(), total, location.address) == static_cast<int>(total);
}

// Names the receiver for the reply wait that SendTo opened under this id. The thread is woken
// because the new timeout may fall due before whatever it now sleeps for.
bool CDispatcher::WaitForReply(const std::string& id, const std::shared_ptr<CSocketSubscription>& subscription,
                               std::uint32_t timeoutMs) {
    if (CurrentStop()->load() || id.empty() || !subscription) {
        return false;
    }
    m_replyWaits.Attach(id, subscription, timeoutMs, GetTickCount64Ms());
    WakeReceivingThread();
    return true;
}

// SendTo leaves an entry under the id in both tables, so both have to be cleared. The result is
// true even when neither held it.
bool CDispatcher::Forget(const std::string& id) {
    m_sendRecords.Forget(id);
    m_replyWaits.Forget(id);
    return true;
}

bool CDispatcher::DetachSubscription(const std::string& id) {
    m_sendRecords.Detach(id);
    m_replyWaits.Detach(id);
    return true;
}

std::string CDispatcher::NewRequestId() {
    return GuidToStringA(nullptr, false);
}

// Gives the requested port until the socket is bound, and then the real one, which differs when
// the requested port was taken.
std::uint16_t CDispatcher::GetUdpPort() {
    const std::uint16_t bound = m_boundPort;
    return bound != 0 ? bound : m_requestedPort.load();
}

void CDispatcher::SetPipe(const std::shared_ptr<CConnection>& connection, const SharedBytes& initialData) {
    m_pipe.Set(connection, initialData);
    WakeReceivingThread();
}

// The receiving thread waits for work, however long it has slept, or began its cycle within the last 10 s: a cycle
// that takes longer is stuck in a call.
bool CDispatcher::IsReceiving() {
    if (m_waitingForWork) {
        return true;
    }
    // Zero means that no cycle has begun yet. A cycle begun at tick 50000 counts as receiving up
    // to tick 60000.
    const std::uint64_t start = m_cycleStart;
    return start != 0 && GetTickCount64Ms() <= start + kReceivingWindowMs;
}

bool CDispatcher::HasPipe() {
    return m_pipe.Get() != nullptr;
}

void CDispatcher::ClosePipeSocket() {
    m_pipe.CloseSocket();
}

void CDispatcher::SwitchToTcpOnly(bool sendStatus) {
    m_keepAlives.SwitchToTcpOnly(sendStatus);
    WakeReceivingThread();
}

bool CDispatcher::IsUdpReliable() {
    return m_keepAlives.IsUdpReliable();
}

void CDispatcher::SetNetworkName(const std::string& name) {
    m_networkName.Set(name);
}

CNetworkLocation CDispatcher::GetLocalUdpAddress() {
    CNetworkLocation location;
    socklen_t length = sizeof location.address;
    // A failed query, such as one without an open socket, gives an all-zero address.
    if (plat::getsockname(m_udpHandle, reinterpret_cast<sockaddr*>(&location.address), &length) != 0) {
        location.address = sockaddr_in{};
    }
    return location;
}

void CDispatcher::ResetKeepAlivePeriods(std::uint32_t supernodePeriod, std::uint32_t supernodeExtraTime,
                                        std::uint32_t relayPeriod, std::uint32_t relayExtraTime) {
    m_keepAlives.ResetPeriods(supernodePeriod, supernodeExtraTime, relayPeriod, relayExtraTime);
    WakeReceivingThread();
}

void CDispatcher::RestartSnKeepAlive(const CNetworkLocation& location) {
    m_keepAlives.RestartSupernode(location);
    WakeReceivingThread();
}

void CDispatcher::RestartRlKeepAlive(const CNetworkLocation& location) {
    m_keepAlives.RestartRelay(location);
    WakeReceivingThread();
}

// A pause only puts work off: the receiving thread learns of it when it next wakes.
void CDispatcher::PauseRelayKeepAlive() {
    m_keepAlives.PauseRelay();
}

void CDispatcher::ResumeRelayKeepAlive() {
    m_keepAlives.ResumeRelay();
    WakeReceivingThread();
}

bool CDispatcher::TakeAlReceived() {
    return m_keepAlives.TakeAlReceived();
}

// Creates and binds the socket, reports the outcome to Start, and then queues datagrams until the
// stop. The socket is published in m_udpHandle only after the bind, so no sender uses it earlier.
plat::DWORD CDispatcher::AccThread(const std::atomic<bool>& stop) {
    const plat::SOCKET socket = m_udp.Create(false);
    if (socket == plat::INVALID_SOCKET) {
        return FailStart(plat::WSAGetLastError(), L"Failed to create dgram socket", kCreateFailedExit);
    }
    if (!BindDatagramSocket(socket) || plat::WSAEventSelect(socket, m_udpEvent, plat::FD_READ) != 0) {
        return FailStart(plat::WSAGetLastError(), L"Failed to setup dgram socket", kSetupFailedExit);
    }
    m_udpHandle = socket;
    net::LogLink(m_client, kLogNotice, L"Client UDP port %u", static_cast<unsigned>(m_boundPort.load()));
    plat::SetEvent(m_startupEvent);
    std::vector<std::uint8_t> buffer(kDatagramBufferSize);
    while (!stop) {
        // Only a datagram or the stop (which sets the event) has anything for this thread to do.
        const plat::DWORD wait = WaitForDatagrams(m_udpEvent, plat::INFINITE);
        if (stop) {
            break;
        }
        if (wait == plat::WAIT_FAILED) {
            // Datagrams keep coming after a failed wait: give up this one, pause, and go on waiting.
            net::LogLink(m_client, kLogError, L"AccThread: recv wait error #%X", plat::GetLastError());
            plat::Sleep(kCycleWaitMs);
            continue;
        }
        plat::WSANETWORKEVENTS events;
        // A readable socket needs no further question. After the event, WSAEnumNetworkEvents has
        // to tell whether a datagram came, as Stop sets the same event.
        const bool readable =
            wait == plat::WAIT_OBJECT_0 + 1 ||
            (wait == plat::WAIT_OBJECT_0 && plat::WSAEnumNetworkEvents(socket, m_udpEvent, &events) == 0 &&
             (events.lNetworkEvents & plat::FD_READ) != 0);
        if (readable && !ReceiveDatagram(socket, buffer)) {
            return plat::WSAESHUTDOWN;
        }
    }
    return 0;
}

// The error is recorded before the event is set, since Start reads it as soon as the event wakes
// it. The pause of 1 s stays well within Start's wait of 30 s.
plat::DWORD CDispatcher::FailStart(int error, const wchar_t* text, plat::DWORD exitCode) {
    m_lastSocketError = error;
    m_errorText = text;
    m_acceptFailed = true;
    plat::Sleep(kStartFailurePauseMs);
    plat::SetEvent(m_startupEvent);
    return exitCode;
}

// Binds to the port asked for, or to one of the system's choice when that one is taken.
bool CDispatcher::BindDatagramSocket(plat::SOCKET socket) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(m_bindAddress);
    address.sin_port = htons(m_requestedPort);
    const auto* bound = reinterpret_cast<const sockaddr*>(&address);
    if (plat::bind(socket, bound, sizeof address) != 0) {
        address.sin_port = 0;
        if (plat::bind(socket, bound, sizeof address) != 0) {
            return false;
        }
    }
    socklen_t length = sizeof address;
    // Asks for the port actually bound, which bind does not tell when it was given 0.
    if (plat::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return false;
    }
    m_boundPort = ntohs(address.sin_port);
    return true;
}

// Queues one datagram for the receiving thread; false when the network or the socket went down.
bool CDispatcher::ReceiveDatagram(plat::SOCKET socket, std::vector<std::uint8_t>& buffer) {
    sockaddr_in sender{};
    socklen_t length = sizeof sender;
    const int received = plat::recvfrom(socket, buffer.data(), static_cast<int>(buffer.size()), 0,
                                        reinterpret_cast<sockaddr*>(&sender), &length);
    if (received > 0 && length == sizeof sender && sender.sin_family == AF_INET) {
        auto context = std::make_shared<CReceiveContext>(
            sender, MakeSharedBytes({buffer.data(), static_cast<std::size_t>(received)}), false);
        {
            // The datagram is queued before the event is set, so the receiving thread woken by it
            // finds something to take.
            THREAD_MISC::CGuard queue(m_queueLock);
            m_datagrams.push_back(std::move(context));
        }
        plat::SetEvent(m_arrivalEvent);
        return true;
    }
    // An empty datagram, or one whose sender is not IPv4, is dropped without ending the thread.
    if (received != plat::SOCKET_ERROR) {
        return true;
    }
    const int error = plat::WSAGetLastError();
    if (error == plat::WSAENETDOWN || error == plat::WSAESHUTDOWN) {
        return false;
    }
    // This error on a read can stem from an earlier send, so the log names the last UDP target,
    // which need not be the one that refused.
    if (error == plat::WSAECONNRESET) {
        net::LogLink(m_client, kLogError, L"WSAECR, consider 'port unreachable' for %s",
                     Utf8ToWide(m_lastUdpTarget.Get()));
    }
    return true;
}

std::optional<ConnectionResult> CDispatcher::SendKeepAliveOnPipe(const SharedBytes& envelope, std::size_t length,
                                                                 const std::atomic<bool>& stop) {
    const PipeBytes part{envelope, length};
    return m_pipe.Send({&part, 1}, &stop);
}

int CDispatcher::SendDatagram(const void* bytes, std::size_t length, const sockaddr_in& to) {
    const plat::SOCKET socket = m_udpHandle;
    if (socket == plat::INVALID_SOCKET) {
        // Sets the error itself, so that a caller who logs WSAGetLastError does not get an older
        // one.
        plat::WSASetLastError(plat::WSAENOTSOCK);
        return plat::SOCKET_ERROR;
    }
    return plat::sendto(socket, bytes, static_cast<int>(length), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

void CDispatcher::ReportUnresponsive(const LinkRun& run) {
    if (CConnectionSubscription* subscription = Subscription(run)) {
        subscription->OnSupernodeUnresponsive();
    }
}

// Null once the run is stopped, so callers have to test it before they raise an event.
CConnectionSubscription* CDispatcher::Subscription(const LinkRun& run) {
    return run.IsStopped() ? nullptr : run.subscription;
}

// Each turn waits for work, takes over the queued datagrams and runs one cycle. `own` belongs to
// this thread, so its datagrams are served without the queue lock. The thread ends on the stop, or
// when the queue lock was not acquired.
plat::DWORD CDispatcher::ReceivingThread(LinkRun& run) {
    const auto [supernode, relay] = m_keepAlives.BeginThread(BuildKeepAliveEnvelope());
    net::LogLink(m_client, kLogInfo, L"KA init status: SNKA - %s, RLKA - %s", supernode ? L"enabled" : L"disabled",
                 relay ? L"enabled" : L"disabled");
    std::vector<std::shared_ptr<CReceiveContext>> own;
    while (!run.IsStopped()) {
        WaitForWork(run);
        if (run.IsStopped() || !GrabDatagrams(own, *run.stop)) {
            break;
        }
        RunCycle(run, own);
    }
    return 0;
}

// Cycles keep their pace: the next one comes 20 ms after the last one ended, or when something falls due after
// that. While bytes wait on the pipe (handed over with it, more than a read takes, or held inside the TLS session) or
// an answer to a keep-alive is awaited on it, the cycles read the pipe 20 ms apart; otherwise the thread also watches
// the pipe's socket, and sleeps as long as nothing falls due. A datagram, bytes reaching the pipe and the stop end the
// wait at once; a call that changed what falls due has the wait worked out again, and so is dealt with in the cycle it
// would have met.
void CDispatcher::WaitForWork(const LinkRun& run) {
    m_waitingForWork = true;
    // Taken once, before the loop, so that repeated change events cannot push the cycle back.
    const std::uint64_t paced = GetTickCount64Ms() + kCycleWaitMs;
    const plat::HANDLE events[] = {m_arrivalEvent, m_changeEvent};
    constexpr plat::DWORD kChanged = plat::WAIT_OBJECT_0 + 1;
    plat::DWORD woken = 0;
    do {
        const auto pipe = m_pipe.Get();
        if (pipe && (m_keepAlives.AwaitsSupernodeAnswer() || m_pipe.HasPending() || pipe->CheckReadReady())) {
            woken = plat::WaitForMultipleObjects(2, events, false, WaitUntil(paced));
        } else {
            // With `paced` at 1020, something due at 1005 waits until 1020, and something due at
            // 5000 until 5000.
            const plat::DWORD wait = WaitUntil(std::max(NextDue(run), paced));
            woken = pipe ? plat::WaitForObjectsOrReadable(2, events, pipe->GetReadSocket(), wait)
                         : plat::WaitForMultipleObjects(2, events, false, wait);
        }
    } while (woken == kChanged);
    // Set before the waiting flag drops: in the other order IsReceiving could see the flag down
    // beside the last cycle's start and take the thread for stuck.
    m_cycleStart = GetTickCount64Ms();
    m_waitingForWork = false;
}

std::uint64_t CDispatcher::NextDue(const LinkRun& run) {
    return std::min({m_keepAlives.NextDue(), m_sendRecords.NextDue(*run.stop), m_replyWaits.NextDue(*run.stop),
                     run.filter.NextExpiry()});
}

plat::DWORD CDispatcher::WaitUntil(std::uint64_t tick) {
    if (tick == net::kNeverDue) {
        return plat::INFINITE;
    }
    const std::uint64_t now = GetTickCount64Ms();
    // A tick already past gives 0: tick 900 at time 1000 becomes 900 - 900. Long waits are capped
    // one below INFINITE, which would mean no timeout at all.
    return static_cast<plat::DWORD>(std::min<std::uint64_t>(tick - std::min(tick, now), plat::INFINITE - 1));
}

void CDispatcher::WakeReceivingThread() {
    plat::SetEvent(m_changeEvent);
}

// Incoming bytes come first, so that a confirmation or an answer that has just arrived is counted
// before resends and keep-alives are decided. The stop is tested between the steps, as it may be
// raised during any of them.
void CDispatcher::RunCycle(LinkRun& run, std::vector<std::shared_ptr<CReceiveContext>>& own) {
    ServeDatagrams(own, run);
    if (run.IsStopped()) {
        return;
    }
    ServePipe(run);
    if (run.IsStopped()) {
        return;
    }
    RunResends(run);
    if (run.IsStopped()) {
        return;
    }
    if (m_keepAlives.RunCycle(*run.stop)) {
        ReportUnresponsive(run);
    }
}

SharedBytes CDispatcher::BuildKeepAliveEnvelope() {
    std::string userName;
    {
        THREAD_MISC::CGuard media(m_mediaLock);
        userName = m_userName;
    }
    char text[kKeepAliveBufferSize];
    const std::size_t length =
        FormatUserNetworkHeader(text, sizeof text, "snka", userName.c_str(), m_networkName.Get().c_str());
    return length == 0 ? nullptr : MakeSharedBytes({reinterpret_cast<const std::uint8_t*>(text), length});
}

bool CDispatcher::GrabDatagrams(std::vector<std::shared_ptr<CReceiveContext>>& own, const std::atomic<bool>& stop) {
    CTimedLock guard(m_queueLock, stop, L"Grab new connections", foundation::ClientLogger(m_client));
    if (!guard.IsAcquired()) {
        return false;
    }
    // Added behind whatever `own` still holds, which keeps the order of arrival. The accepting
    // thread can go on queueing while these are served.
    own.insert(own.end(), std::make_move_iterator(m_datagrams.begin()), std::make_move_iterator(m_datagrams.end()));
    m_datagrams.clear();
    return true;
}

void CDispatcher::ServeDatagrams(std::vector<std::shared_ptr<CReceiveContext>>& own, LinkRun& run) {
    for (const auto& context : own) {
        // Moving the bytes out makes sure that a context still in the list next cycle is not
        // parsed twice.
        if (const SharedBytes datagram = std::move(context->datagram); datagram && !context->finished) {
            OnReceivedChunk(*context, *datagram, run);
            if (run.IsStopped()) {
                return;
            }
        }
    }
    const std::uint64_t now = GetTickCount64Ms();
    // A context that reached no end is kept for 30 s: one created at tick 1000 goes once the time
    // passes 31000.
    std::erase_if(own, [&](const auto& context) {
        return context->failed || context->complete || context->finished || now > context->created + kDatagramMaxAgeMs;
    });
}

void CDispatcher::ServePipe(LinkRun& run) {
    std::vector<SharedBytes> pending;
    std::uint64_t generation = 0;
    const auto connection = m_pipe.TakeForReading(pending, generation);
    if (!connection) {
        return;
    }
    // A new generation means another pipe: half an envelope from the old one must not be joined to
    // the new one's bytes.
    if (generation != run.pipeGeneration) {
        run.pipeContext.Reset();
        run.pipeGeneration = generation;
    }
    run.pipeContext.isTls = connection->GetTlsSession() != nullptr;
    // These bytes were read earlier, so they have to reach the parser ahead of a new read.
    for (const auto& buffer : pending) {
        FeedPending(buffer, run);
        if (run.IsStopped()) {
            return;
        }
    }
    const PipeRead read = CSupernodePipe::Read(*connection, run.readBuffer);
    switch (read.kind) {
        case PipeRead::Kind::Nothing:
            break;
        case PipeRead::Kind::Data:
            OnReceivedChunk(run.pipeContext, {run.readBuffer.data(), read.count}, run);
            break;
        case PipeRead::Kind::Closed:
            net::LogLink(m_client, kLogError, L"Supernode via Tcp Pipe has closed connection%X",
                         Identity(connection.get()));
            EndPipe(connection, run);
            break;
        case PipeRead::Kind::Failed:
            net::LogLink(m_client, kLogError, L"Supernode via Tcp Pipe is inresponsive(0x%X), connection%X", read.error,
                         Identity(connection.get()));
            EndPipe(connection, run);
            break;
    }
}

// Bytes read before the hand-over go to the parser in pieces it can always take.
void CDispatcher::FeedPending(const SharedBytes& buffer, LinkRun& run) {
    std::span<const std::uint8_t> rest(*buffer);
    // For example, 10000 bytes become a piece of 4096 and a rest of 5904, which is below 8192 and
    // goes in whole.
    while (rest.size() >= kChunkLimit) {
        OnReceivedChunk(run.pipeContext, rest.first(kPendingPiece), run);
        if (run.IsStopped()) {
            return;
        }
        rest = rest.subspan(kPendingPiece);
    }
    if (!rest.empty()) {
        OnReceivedChunk(run.pipeContext, rest, run);
    }
}

// The subscription hears of the end once; the keep-alive's wait ends with the pipe, as it would otherwise report
// the supernode again 20 s later, and then whatever new pipe the reconnect brought.
void CDispatcher::EndPipe(const std::shared_ptr<CConnection>& connection, LinkRun& run) {
    run.pipeContext.Reset();
    m_keepAlives.OnPipeEnded();
    ReportUnresponsive(run);
    if (!run.IsStopped()) {
        // The connection is named in the drop because the report may already have led to a new
        // pipe, which has to stay.
        m_pipe.DropIf(connection);
    }
}

void CDispatcher::RunResends(LinkRun& run) {
    const std::atomic<bool>& stop = *run.stop;
    // One time serves all the steps, so they agree on what is due. Finished records are dropped
    // before TransmitDue, so that they are not sent again.
    const std::uint64_t now = GetTickCount64Ms();
    run.filter.Prune(now);
    m_sendRecords.DropFinished(now, stop);
    if (stop) {
        return;
    }
    m_sendRecords.TransmitDue(now, stop, [&](const CSendRecord& record) { return Transmit(record, stop); });
    m_replyWaits.Expire(now, stop);
}

// One transmission over the pipe and one to the UDP targets, as the record asks; gives how many were made.
int CDispatcher::Transmit(const CSendRecord& record, const std::atomic<bool>& stop) {
    int transmissions = 0;
    if (record.usePipe) {
        PipeBytes part{record.payload, record.length};
        if (!record.pipeHeader.empty()) {
            // The header takes the place of the payload's first kReplacedBytes bytes. It is joined
            // with the rest in a new buffer, because the record's own payload must stay unchanged
            // for the UDP targets and for later sends.
            const std::size_t skipped = std::min(record.length, CSendRecord::kReplacedBytes);
            part.bytes = MakeSharedBytesOfSize(record.pipeHeader.size() + record.length - skipped);
            std::copy(record.pipeHeader.begin(), record.pipeHeader.end(), part.bytes->begin());
            std::copy_n(record.payload->begin() + static_cast<std::ptrdiff_t>(skipped), record.length - skipped,
                        part.bytes->begin() + static_cast<std::ptrdiff_t>(record.pipeHeader.size()));
            part.length = part.bytes->size();
        }
        // An attempt that gave any result counts, even one other than Success; SendMediaOnPipe is
        // stricter.
        if (m_pipe.Send({&part, 1}, &stop)) {
            ++transmissions;
        }
    }
    bool sentByUdp = false;
    for (const auto& target : record.udpTargets) {
        if (!target.IsUsable()) {
            continue;
        }
        // A failed send is logged and still counts as a transmission.
        if (SendDatagram(record.payload->data(), record.length, target.address) == plat::SOCKET_ERROR) {
            net::LogLink(m_client, kLogError, L"SEND::SendData GLE:%x", plat::WSAGetLastError());
        }
        m_lastUdpTarget.Set(FormatAddress(target.address, target.rank, target.tcp, false));
        sentByUdp = true;
    }
    // All UDP targets together count as one: a record sent on the pipe and to three UDP targets
    // gives 2.
    return transmissions + (sentByUdp ? 1 : 0);
}

void CDispatcher::OnReceivedChunk(CReceiveContext& context, std::span<const std::uint8_t> chunk, LinkRun& run) {
    // Raw keep-alives are looked for before the parser is fed, as they are not envelopes; a
    // datagram of 21 bytes or more is not tried.
    if (!context.isPipe && chunk.size() < kRawDatagramLimit && OnRawDatagram(context, chunk)) {
        context.finished = true;
        return;
    }
    if (context.isPipe) {
        // Told of any bytes on the pipe, even those the parser then refuses.
        m_keepAlives.OnPipeData();
    }
    if (chunk.size() >= kChunkLimit || !context.parser->Feed(chunk.data(), chunk.size())) {
        context.failed = true;
        context.complete = true;
        return;
    }
    ParseMessages(context, chunk.size(), run);
}

// The keep-alive datagrams: consumed when they are one, and counted only when they come from the supernode's or
// the relay's address, so that nobody else can keep a dead path looking alive.
bool CDispatcher::OnRawDatagram(CReceiveContext& context, std::span<const std::uint8_t> chunk) {
    const bool alNotification = StartsWith(chunk, "AL ");
    // "AL " is a prefix with more behind it, while "SN" must be the whole datagram, so "SN1" is
    // not taken for a supernode answer.
    const bool supernodeAnswer = chunk.size() == 2 && StartsWith(chunk, "SN");
    const bool relayAnswer = !alNotification && !supernodeAnswer && m_keepAlives.IsRelayEcho(chunk);
    if (!alNotification && !supernodeAnswer && !relayAnswer) {
        return false;
    }
    // Still consumed when it comes from elsewhere: true keeps OnReceivedChunk from handing it to
    // the parser, but nothing is counted.
    if (!m_keepAlives.IsFromService(context.replyAddress)) {
        return true;
    }
    if (alNotification) {
        m_keepAlives.OnAlNotification(chunk);
    } else if (supernodeAnswer) {
        m_keepAlives.OnSupernodeAnswer(false);
    } else {
        m_keepAlives.OnRelayAnswer();
    }
    return true;
}

// One chunk can finish several envelopes or none. Each pass hands a finished envelope to OnMessage
// and moves the parser on, skips a failed one, or returns. On the pipe an unfinished envelope
// stays in the parser for the next chunk.
void CDispatcher::ParseMessages(CReceiveContext& context, std::size_t chunkLength, LinkRun& run) {
    CProtocolParser& parser = *context.parser;
    bool completed = false;
    for (;;) {
        if (parser.IsFailed()) {
            // A stream goes on at the next envelope; a datagram is given up.
            context.failed = true;
            if (!context.isPipe || !parser.NextPacket()) {
                return;
            }
            continue;
        }
        if (!parser.IsDone()) {
            if (!context.isPipe) {
                net::LogLink(m_client, kLogError, L"Incomplete message");
                context.finished = true;
            } else if (!completed && chunkLength > kIncompleteLogAbove) {
                // Logged only when a chunk of more than 512 bytes finished nothing; an envelope
                // cut off behind finished ones is ordinary on a stream.
                net::LogLink(m_client, kLogError, L"Incomplete message received from tcp pipe(%d bytes read)",
                             chunkLength);
            }
            return;
        }
        OnMessage(context, run);
        completed = true;
        context.complete = !context.isPipe;
        if (run.IsStopped() || !parser.NextPacket()) {
            return;
        }
    }
}

void CDispatcher::OnMessage(CReceiveContext& context, LinkRun& run) {
    const CProtocolParser& parser = *context.parser;
    // The pipe carries the messages of many senders: none answers to the route an earlier one named.
    if (context.isPipe) {
        context.replyAddress = sockaddr_in{};
    }
    // A route to a numeric address is taken as it stands; no name is resolved on this thread.
    if (const std::string& route = parser.GetRt(); route.starts_with("UDP ")) {
        CNetworkLocation location;
        if (net::ParseNumericLocation(location, route)) {
            context.replyAddress = location.address;
        }
    }
    const std::string& type = parser.GetContentType();
    if (type == "json") {
        if (!context.isPipe) {
            // Comes before the duplicate filter in DeliverCommand, so a command resent because its
            // confirmation was lost is confirmed again, though not delivered again.
            ConfirmDelivery(context, run);
        }
        if (run.IsStopped()) {
            return;
        }
        // The message may be the reply to a request sent from here, which also shows that the
        // request arrived; asReply tells the send records so.
        OnConfirmation(context, true, run);
        if (run.IsStopped()) {
            return;
        }
        DeliverCommand(context, run);
    } else if (type == "a") {
        OnMediaPacket(context, run);
    } else if (type == "confirm") {
        OnConfirmation(context, false, run);
    } else if (type == "snka" || type == "snal") {
        OnKeepAliveEnvelope(context, type == "snka");
    }
}

// As the raw keep-alive datagrams: a datagram counts only from the supernode's or the relay's address.
void CDispatcher::OnKeepAliveEnvelope(const CReceiveContext& context, bool supernodeAnswer) {
    // Tests the source the socket gave, since OnMessage may have replaced replyAddress with the
    // route named in the envelope.
    if (!context.isPipe && !m_keepAlives.IsFromService(context.source)) {
        return;
    }
    if (supernodeAnswer) {
        m_keepAlives.OnSupernodeAnswer(true);
    } else {
        m_keepAlives.SetAlReceived();
    }
}

// Confirms a datagram to its sender: to the sender's known location when the subscription has one, else to the
// datagram's source. Never to the address its route names: nothing has checked the sender yet, and a stranger's
// route would turn the confirmation on whomever it names.
void CDispatcher::ConfirmDelivery(const CReceiveContext& context, const LinkRun& run) {
    const CProtocolParser& parser = *context.parser;
    const std::string& cid = parser.GetCid();
    const std::string& rid = parser.GetRid();
    if (cid.empty() || rid.empty()) {
        net::LogLink(m_client, kLogError, L"Cannot confirm delivery: connection id(%s)/confirmation id(%s)",
                     cid.empty() ? L"<empty>" : L"<ok>", rid.empty() ? L"<empty>" : L"<ok>");
        return;
    }
    sockaddr_in destination = context.source;
    CConnectionSubscription* subscription = Subscription(run);
    if (!parser.GetUserName().empty() && !parser.GetRt().empty() && subscription) {
        const std::string sender = WideToUtf8(TrimSpaces(Utf8ToWide(parser.GetUserName())));
        sockaddr_in known = context.source;
        // `known` is used only on true; otherwise the datagram's source stays the destination,
        // whatever the call wrote.
        if (subscription->OnPeerLocation(sender, known)) {
            destination = known;
        }
        if (run.IsStopped()) {
            return;
        }
    }
    char confirmation[kConfirmBufferSize];
    const std::size_t length =
        FormatConfirmHeader(confirmation, sizeof confirmation, "confirm", cid.c_str(), rid.c_str(), 0);
    if (length != 0) {
        SendDatagram(confirmation, length, destination);
    }
}

void CDispatcher::OnConfirmation(CReceiveContext& context, bool asReply, const LinkRun& run) {
    const std::string& cid = context.parser->GetCid();
    const std::string& rid = context.parser->GetRid();
    if (!cid.empty() && !rid.empty()) {
        m_sendRecords.Confirm(cid, rid, asReply, run.filter, *run.stop);
    }
}

// Duplicates are dropped first, then a reply goes to the request waiting under its cid, and only
// what is left is parsed and given to the subscription as a command. A message without a cid ends
// before that, as there is nothing to match it or its answer by.
void CDispatcher::DeliverCommand(CReceiveContext& context, LinkRun& run) {
    const std::atomic<bool>& stop = *run.stop;
    CProtocolParser& parser = *context.parser;
    const std::string cid = parser.GetCid();
    if (!stop && !run.filter.Admit(GetTickCount64Ms(), cid, parser.GetRid())) {
        return;
    }
    if (cid.empty()) {
        return;
    }
    // A reply goes to whoever waits for it, as the whole envelope, which the requester reads itself.
    if (const SharedBytes envelope = parser.CopyPacket();
        envelope && m_replyWaits.Route(cid, envelope, envelope->size(), GetTickCount64Ms(), stop)) {
        return;
    }
    const auto self = weak_from_this().lock();
    // Null when no shared pointer holds the dispatcher any more, as during its destruction. The
    // reply connection is made with one, so the command is dropped.
    if (!self) {
        return;
    }
    auto reply = std::make_shared<CUdpConnectionWin32>(m_client, self);
    // The sender's address as it stands: a command without one (on the pipe, without a route) has nothing to resolve.
    CNetworkLocation sender;
    sender.address = context.replyAddress;
    reply->Reconnect(&sender, 1);
    reply->SetReplyName(cid);
    CConnectionSubscription* subscription = Subscription(run);
    Json::Value command;
    if (!subscription || ParseBuffer(m_client, parser, command, run.keyPair) != 0) {
        return;
    }
    auto packet = std::make_shared<CPacketInfo>();
    packet->senderName = parser.GetUserName();
    packet->signature = std::string(parser.GetSign());
    const auto body = parser.GetBody();
    // Copied, because the parser moves on to the next packet after OnCommand, while the packet
    // info is shared and may be kept.
    packet->body = MakeSharedBytes(body);
    packet->length = body.size();
    packet->route = parser.GetRt();
    packet->bodyDigest = parser.GetBodyDigest();
    // A datagram does not count as TLS; for the pipe, ServePipe refreshes isTls from the
    // connection in each cycle.
    packet->tls = context.isPipe && context.isTls;
    packet->c = parser.GetC();
    packet->isPipe = context.isPipe;
    subscription->OnCommand(reply, packet, command);
}

void CDispatcher::OnMediaPacket(CReceiveContext& context, const LinkRun& run) {
    const CProtocolParser& parser = *context.parser;
    CConnectionSubscription* subscription = Subscription(run);
    const auto body = parser.GetBody();
    if (parser.GetMid().empty() || parser.GetPid().empty() || !subscription || body.empty()) {
        return;
    }
    // A missing or unreadable duration stays 0.
    int duration = 0;
    const std::string& dur = parser.GetDur();
    std::from_chars(dur.data(), dur.data() + dur.size(), duration);
    // Both fields rest on the source the socket gave and not on replyAddress, which a route in the
    // envelope may have changed.
    const MediaSource source{context.isPipe || m_keepAlives.IsFromService(context.source), context.source};
    subscription->OnTunnelPacket(parser.GetMid(), parser.GetPid(), MakeSharedBytes(body), body.size(), duration,
                                 source);
}
