/*
 * Turns the supernode link's asynchronous sends and replies into connection calls that can block
 * or be polled. Connect only stores a target and draws a name; messages leave through SendShared.
 * SendShared and Read copy the fields they need under the lock, prepare the event, mark the
 * connection busy and then call the link. The link's callbacks record the outcome and end in
 * Finish, which clears the busy flag and signals the event. A waiting caller sleeps on that event,
 * while a polling one asks the state queries, which also apply the time-outs.
 */
#include "net/CUdpConnectionWin32.h"

#include <tuple>

#include "foundation/Clocks.h"
#include "net/CSocketServer.h"
#include "net/GetAddrInf.h"
#include "net/NetworkLog.h"
#include "platform/kernel/Sync.h"

namespace {

// Every code other than Success and InProgress counts as a failure, including those that the link
// passes to OnSendFailed and OnReadFailed.
bool IsFailure(ConnectionResult state) {
    return state != ConnectionResult::Success && state != ConnectionResult::InProgress;
}

}  // namespace

CUdpConnectionWin32::CUdpConnectionWin32(CClient* client, std::weak_ptr<CSocketServer> server)
    : m_client(client), m_server(std::move(server)) {}

CUdpConnectionWin32::~CUdpConnectionWin32() {
    // Close comes first so that the link is told to forget an outstanding operation before the
    // event handle goes.
    Close();
    if (m_event) {
        plat::CloseHandle(m_event);
    }
}

bool CUdpConnectionWin32::ConnectTo(const CNetworkLocation& location) {
    Close();
    return Connect(&location) == ConnectionResult::Success;
}

// Sets the name but no targets, so a send still fails with UnknownServerError until Reconnect
// supplies them. An empty name is refused and changes nothing.
bool CUdpConnectionWin32::SetReplyName(const std::string& name) {
    if (name.empty()) {
        return false;
    }
    THREAD_MISC::CGuard guard(m_lock);
    m_name = name;
    m_sendState = m_readState = ConnectionResult::Success;
    m_delivered = m_connected = true;
    return true;
}

// Sends nothing: Success means that a target is stored and the link has given a fresh name. While
// an operation is outstanding it returns InProgress and keeps the old target; ConnectTo avoids
// that by closing first.
ConnectionResult CUdpConnectionWin32::Connect(const CNetworkLocation* location) {
    if (!location) {
        return ConnectionResult::UnknownServerError;
    }
    CNetworkLocation target = *location;
    {
        THREAD_MISC::CGuard guard(m_lock);
        if (m_busy) {
            return ConnectionResult::InProgress;
        }
        m_targets.assign(1, target);
    }
    // A zero port marks a location whose address must still be looked up from its text. The lookup
    // runs without the lock, and the result then replaces the target stored above.
    if (target.address.sin_port == 0) {
        if (!GetAddrInf(foundation::ClientLogger(m_client), target.address, target.text, "")) {
            return ConnectionResult::UnknownServerError;
        }
        THREAD_MISC::CGuard guard(m_lock);
        m_targets.assign(1, target);
    }
    const auto server = m_server.lock();
    if (!server) {
        return ConnectionResult::NetworkError;
    }
    std::string name = server->NewRequestId();
    THREAD_MISC::CGuard guard(m_lock);
    m_name = std::move(name);
    m_requestId.clear();
    m_delivered = false;
    m_connected = true;
    return ConnectionResult::Success;
}

void CUdpConnectionWin32::Close() {
    std::string forget;
    {
        THREAD_MISC::CGuard guard(m_lock);
        // The name is saved before it is cleared, and only when an operation is outstanding,
        // because the link must be called after the lock is released.
        if (m_busy) {
            forget = m_name;
        }
        m_sendState = m_readState = ConnectionResult::Success;
        m_targets.clear();
        m_busy = m_delivered = m_connected = false;
        m_name.clear();
        m_requestId.clear();
        m_sendStart = m_readStart = 0;
        m_replies.clear();
    }
    if (!forget.empty()) {
        if (const auto server = m_server.lock()) {
            server->Forget(forget);
        }
    }
}

// Replaces the targets alone: the name, the queued replies and the states stay. A send already
// handed to the link keeps the copy of the targets it was given.
ConnectionResult CUdpConnectionWin32::Reconnect(const CNetworkLocation* locations, std::size_t count) {
    if (!locations || count == 0) {
        return ConnectionResult::UnknownServerError;
    }
    THREAD_MISC::CGuard guard(m_lock);
    m_targets.assign(locations, locations + count);
    return ConnectionResult::Success;
}

void CUdpConnectionWin32::GetAddress(CNetworkLocation& location) {
    THREAD_MISC::CGuard guard(m_lock);
    location = m_targets.empty() ? CNetworkLocation{} : m_targets.front();
}

bool CUdpConnectionWin32::IsConnected() {
    THREAD_MISC::CGuard guard(m_lock);
    return m_connected;
}

// Also true before the first read and after Close, since Success is the resting state.
// HasPendingData tells whether a reply is really queued.
bool CUdpConnectionWin32::IsReadOk() {
    THREAD_MISC::CGuard guard(m_lock);
    return m_readState == ConnectionResult::Success;
}

bool CUdpConnectionWin32::IsSendFinished() {
    THREAD_MISC::CGuard guard(m_lock);
    return m_sendState == ConnectionResult::Success;
}

bool CUdpConnectionWin32::IsReadFailed() {
    THREAD_MISC::CGuard guard(m_lock);
    const std::uint64_t now = GetTickCount64Ms();
    // Zero means that no read clock runs, so the first query starts it. Started at 5000 with a
    // time-out of 10000, the read fails from 15001 on, unless a reply is queued; a recorded
    // failure counts at once.
    if (m_readStart == 0) {
        m_readStart = now;
    }
    if (IsFailure(m_readState)) {
        return true;
    }
    return m_replies.empty() && now > m_readStart + m_timeout;
}

// The time-out counts only while a send clock runs: a send that never waited has nothing to time out.
bool CUdpConnectionWin32::IsSendFailed() {
    THREAD_MISC::CGuard guard(m_lock);
    return IsFailure(m_sendState) || (m_sendStart != 0 && GetTickCount64Ms() > m_sendStart + m_timeout);
}

ConnectionResult CUdpConnectionWin32::Send(const SharedBytes& buffer, std::size_t offset, std::size_t length,
                                           bool expectReply, bool wait) {
    if (offset == 0 || !buffer) {
        return SendShared(buffer, length, expectReply, wait);
    }
    // A message is one datagram: the range is sent on its own.
    if (offset > buffer->size() || length > buffer->size() - offset) {
        net::LogNetwork(m_client, kLogError, L"CUdpConn::Send: %u bytes at %u are outside the buffer", length, offset);
        return ConnectionResult::NetworkError;
    }
    return SendShared(MakeSharedBytes({buffer->data() + offset, length}), length, expectReply, wait);
}

ConnectionResult CUdpConnectionWin32::SendShared(const SharedBytes& buffer, std::size_t length, bool expectReply,
                                                 bool wait) {
    std::vector<CNetworkLocation> targets;
    std::string name;
    std::string requestId;
    plat::DWORD timeout = 0;
    {
        THREAD_MISC::CGuard guard(m_lock);
        // The order decides the result of an empty message: UnknownServerError without targets,
        // Success with them, and nothing is sent in either case.
        if (m_targets.empty()) {
            return ConnectionResult::UnknownServerError;
        }
        if (!buffer || length == 0) {
            return ConnectionResult::Success;
        }
        // A second operation would share the one event, busy flag and name with the first, so it
        // is turned away.
        if (m_busy) {
            net::LogNetwork(m_client, kLogError, L"CUdpConn::Send::NR_NetworkError");
            return ConnectionResult::NetworkError;
        }
        targets = m_targets;
        name = m_name;
        requestId = m_requestId;
        timeout = m_timeout;
    }
    // The event is reset before the link is called: a callback may come before SendTo returns, and
    // a later reset would wipe out its signal.
    const plat::HANDLE event = PrepareEvent();
    const auto server = m_server.lock();
    if (!server) {
        return ConnectionResult::NetworkError;
    }
    {
        THREAD_MISC::CGuard guard(m_lock);
        // Set before SendTo for the same reason: set afterwards, these would overwrite the outcome
        // of an early callback and leave the connection busy.
        m_sendState = ConnectionResult::InProgress;
        m_busy = true;
    }
    if (!server->SendTo(name, requestId, targets.data(), targets.size(), buffer, length, weak_from_this().lock(),
                        expectReply, timeout)) {
        THREAD_MISC::CGuard guard(m_lock);
        m_busy = false;
        m_sendState = ConnectionResult::NetworkError;
        return m_sendState;
    }
    // The busy flag is left for the callback to clear, and the clock started here lets
    // IsSendFailed apply the time-out.
    if (expectReply && !wait) {
        THREAD_MISC::CGuard guard(m_lock);
        m_sendStart = GetTickCount64Ms();
        return ConnectionResult::InProgress;
    }
    if (expectReply) {
        return WaitForDelivery(*server, event, name);
    }
    // No confirmation is awaited without an expected reply, so the send is complete once the link
    // has accepted it.
    THREAD_MISC::CGuard guard(m_lock);
    m_sendState = ConnectionResult::Success;
    m_busy = false;
    return m_sendState;
}

ConnectionResult CUdpConnectionWin32::WaitForDelivery(CSocketServer& server, plat::HANDLE event,
                                                      const std::string& name) {
    // On a time-out the state becomes NetworkError and the link is told to forget the message.
    // Otherwise the callback has already set the state that is returned.
    if (!WaitForCallback(event)) {
        net::LogNetwork(m_client, kLogError, L"CUdpConn::Send::NR_NetworkError+Timeout");
        {
            THREAD_MISC::CGuard guard(m_lock);
            m_sendState = ConnectionResult::NetworkError;
        }
        server.Forget(name);
    }
    THREAD_MISC::CGuard guard(m_lock);
    m_busy = false;
    return m_sendState;
}

ConnectionResult CUdpConnectionWin32::Read(SharedBytes& buffer, std::size_t& size, bool wait) {
    buffer.reset();
    size = 0;
    std::string name;
    plat::DWORD timeout = 0;
    {
        THREAD_MISC::CGuard guard(m_lock);
        // Queued replies come before every other check, so a reply that has already arrived is
        // handed out without asking the link again.
        if (!m_replies.empty()) {
            return HandOutReply(buffer, size);
        }
        if (m_targets.empty()) {
            net::LogNetwork(m_client, kLogError, L"CUdpConn::Read::NR_UnknownServerError");
            return ConnectionResult::UnknownServerError;
        }
        if (m_busy) {
            net::LogNetwork(m_client, kLogError, L"CUdpConn::Read::NR_InProgress");
            return ConnectionResult::InProgress;
        }
        name = m_name;
        timeout = m_timeout;
    }
    const auto server = m_server.lock();
    if (!server) {
        net::LogNetwork(m_client, kLogError, L"CUdpConn::Read::NR_NetworkError");
        return ConnectionResult::NetworkError;
    }
    // As in SendShared, the event, state and busy flag are ready before the call, since the link
    // may deliver packets it has kept straight away.
    const plat::HANDLE event = PrepareEvent();
    {
        THREAD_MISC::CGuard guard(m_lock);
        m_readState = ConnectionResult::InProgress;
        m_busy = true;
    }
    if (!server->WaitForReply(name, weak_from_this().lock(), timeout)) {
        THREAD_MISC::CGuard guard(m_lock);
        m_busy = false;
        m_readState = ConnectionResult::NetworkError;
        return m_readState;
    }
    // Returns InProgress even if a packet has just been queued; a later Read picks it up from the
    // queue.
    if (!wait) {
        THREAD_MISC::CGuard guard(m_lock);
        m_readStart = GetTickCount64Ms();
        return ConnectionResult::InProgress;
    }
    if (!WaitForCallback(event)) {
        net::LogNetwork(m_client, kLogError, L"CUdpConn::Read::NR_NetworkError+Timeout");
        {
            THREAD_MISC::CGuard guard(m_lock);
            m_readState = ConnectionResult::NetworkError;
        }
        server->Forget(name);
    }
    THREAD_MISC::CGuard guard(m_lock);
    m_busy = false;
    // The queue decides, not the wait: a reply that slipped in around the time-out is still handed
    // out and turns the state back to Success. Success with a null buffer means that the read
    // ended with an empty packet.
    return m_replies.empty() ? m_readState : HandOutReply(buffer, size);
}

// Needs the lock held and a non-empty queue. It removes one reply, the oldest, so a reply of three
// packets takes three reads.
ConnectionResult CUdpConnectionWin32::HandOutReply(SharedBytes& buffer, std::size_t& size) {
    std::tie(buffer, size) = std::move(m_replies.front());
    m_replies.pop_front();
    m_busy = false;
    m_readState = ConnectionResult::Success;
    return m_readState;
}

std::string CUdpConnectionWin32::GetName() {
    THREAD_MISC::CGuard guard(m_lock);
    return m_name;
}

// Change the name only between operations: Close and Abort give the link the current name, while
// an outstanding message went out under the earlier one.
void CUdpConnectionWin32::SetName(const std::string& name) {
    THREAD_MISC::CGuard guard(m_lock);
    m_name = name;
}

// The id is remembered and accompanies each later send until Connect or Close clears it. It is
// empty when the link is gone.
std::string CUdpConnectionWin32::NewRequestId() {
    const auto server = m_server.lock();
    std::string id = server ? server->NewRequestId() : std::string();
    THREAD_MISC::CGuard guard(m_lock);
    m_requestId = id;
    return id;
}

void CUdpConnectionWin32::SetTimeout(plat::DWORD milliseconds) {
    THREAD_MISC::CGuard guard(m_lock);
    // Zero restores the default of 10000 ms. A running read clock restarts, so the new time-out
    // counts in full from now; a wait already in progress keeps the value it copied.
    m_timeout = milliseconds == 0 ? kDefaultTimeoutMs : milliseconds;
    if (m_readStart != 0) {
        m_readStart = GetTickCount64Ms();
    }
}

bool CUdpConnectionWin32::HasPendingData() {
    THREAD_MISC::CGuard guard(m_lock);
    return !m_replies.empty();
}

void CUdpConnectionWin32::Abort() {
    std::string detach;
    {
        THREAD_MISC::CGuard guard(m_lock);
        if (m_busy) {
            detach = m_name;
        }
        // Clearing the name here makes the Close below skip Forget, even if the connection is
        // still busy: the link is asked to detach the subscription instead of forgetting the
        // message.
        m_name.clear();
        m_sendState = m_readState = ConnectionResult::Success;
    }
    if (!detach.empty()) {
        if (const auto server = m_server.lock()) {
            server->DetachSubscription(detach);
        }
    }
    Close();
}

plat::SOCKET CUdpConnectionWin32::GetSocket() {
    return plat::INVALID_SOCKET;
}

plat::SOCKET CUdpConnectionWin32::GetReadSocket() {
    return plat::INVALID_SOCKET;
}

CTlsSession* CUdpConnectionWin32::GetTlsSession() {
    return nullptr;
}

bool CUdpConnectionWin32::HasSocket() {
    return false;
}

bool CUdpConnectionWin32::IsTcp() {
    return false;
}

// There is no socket to poll, so this is the same test as IsReadOk.
bool CUdpConnectionWin32::CheckReadReady() {
    THREAD_MISC::CGuard guard(m_lock);
    return m_readState == ConnectionResult::Success;
}

void CUdpConnectionWin32::SetTls(bool) {}

bool CUdpConnectionWin32::IsTls() {
    return false;
}

void CUdpConnectionWin32::OnDelivered() {
    THREAD_MISC::CGuard guard(m_lock);
    m_sendState = ConnectionResult::Success;
    m_delivered = true;
    Finish();
}

void CUdpConnectionWin32::OnSendFailed(ConnectionResult code) {
    THREAD_MISC::CGuard guard(m_lock);
    m_sendState = code;
    Finish();
}

void CUdpConnectionWin32::OnPacket(const SharedBytes& envelope, std::size_t length) {
    THREAD_MISC::CGuard guard(m_lock);
    // An empty packet queues nothing but still ends the read successfully.
    if (envelope && length > 0) {
        m_replies.emplace_back(envelope, length);
    }
    m_readState = ConnectionResult::Success;
    Finish();
}

void CUdpConnectionWin32::OnReadFailed(ConnectionResult code) {
    THREAD_MISC::CGuard guard(m_lock);
    m_readState = code;
    Finish();
}

void CUdpConnectionWin32::Finish() {
    m_busy = false;
    // The event exists only after the first send or read has prepared it.
    if (m_event) {
        plat::SetEvent(m_event);
    }
}

plat::HANDLE CUdpConnectionWin32::PrepareEvent() {
    THREAD_MISC::CGuard guard(m_lock);
    if (!m_event) {
        m_event = plat::CreateEvent(false, false);
    }
    // A callback that nobody waited for can leave the event signalled; without the reset the next
    // wait would return at once.
    plat::ResetEvent(m_event);
    return m_event;
}

bool CUdpConnectionWin32::WaitForCallback(plat::HANDLE event) {
    plat::DWORD timeout = 0;
    {
        // Only the time-out is read under the lock. Waiting with it held would block the callback
        // that has to take it before signalling.
        THREAD_MISC::CGuard guard(m_lock);
        timeout = m_timeout;
    }
    return plat::WaitForSingleObject(event, timeout) == plat::WAIT_OBJECT_0;
}
