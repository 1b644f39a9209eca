/*
 * Sends one message's audio packets through the socket server and stores those that cannot go yet.
 * While audio arrives, ProcessBuffer sends a packet at once or queues it in m_store; afterwards
 * Pull walks the store with m_cursor at a pace taken from the clock. Both end in SendLocked, which
 * does the counting that the limit check relies on and tells the history. Store, cursor and
 * counters are shared between threads under MessageLock, and methods whose names end in Locked
 * expect it to be held. The destructor hands over the history and logs the totals.
 */
#include "messaging/CMessageOut.h"

#include <algorithm>

#include "audio/CAudioChain.h"
#include "client/CClient.h"
#include "contacts/CBuddy.h"
#include "foundation/CUserSettingsWin32.h"
#include "foundation/Clocks.h"
#include "foundation/SharedBytes.h"
#include "messaging/MessagingLog.h"
#include "net/CNetworkJob.h"
#include "net/CSocketServer.h"

namespace MESSAGING {

namespace {

// The recipient's own limit, else the user's; none without a recipient.
std::uint32_t MaxDurationFor(CClient* controller, const CMessageBase::Item& recipient) {
    if (!recipient) {
        return 0;
    }
    if (const auto buddy = std::dynamic_pointer_cast<BUDDY_::CBuddy>(recipient)) {
        if (const std::uint32_t own = buddy->GetMaxMessageDuration(); own != 0) {
            return own;
        }
    }
    const auto settings = controller ? controller->GetSettings() : nullptr;
    if (!settings) {
        return 0;
    }
    // Clamped before narrowing: 4294967296 would otherwise wrap to 0, which LimitReachedLocked
    // takes as no limit.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(settings->GetMaxVoiceMessageDurationMs(), UINT32_MAX));
}

}  // namespace

// The duration limit is read once here, so a later change of the settings does not affect a
// message already created.
CMessageOut::CMessageOut(CClient* controller, Services services, const Item& recipient,
                         std::shared_ptr<CSocketServer> sender)
    : CMessageBase(controller, std::move(services), recipient, std::move(sender), true),
      m_maxDurationMs(MaxDurationFor(controller, recipient)) {}

CMessageOut::~CMessageOut() {
    // Passes *this to the history callback while the object is being destroyed, so the callee must
    // not keep the reference.
    HandOverHistory();
    LogStatistics();
}

void CMessageOut::Detach() {}

void CMessageOut::ProcessBuffer(AudioBufferDesc buffer) {
    // The first non-zero duration becomes the packet length that the duration limit and Pull's
    // fallback calculate with.
    if (m_packetDuration == 0) {
        m_packetDuration = buffer.duration;
    }
    THREAD_MISC::CGuard guard(MessageLock());
    const std::uint64_t now = GetTickCount64Ms();
    m_lastPacketTime = std::max(m_lastPacketTime, now);
    if (m_firstPacketTime == 0) {
        m_firstPacketTime = m_lastPacketTime;
    }
    NoteHistoryReadyLocked();
    ++m_totalPackets;
    m_totalDuration += buffer.duration;
    const PIECE piece{buffer.data, buffer.size, buffer.duration, buffer.index, now};
    // Recorded before the send is tried, so CopySentPieces also returns pieces that are still
    // waiting. In the same way m_totalPackets counts arrivals and m_packetCount counts sends.
    m_sentPieces.push_back(piece);
    const bool canSend = m_sender && m_location.IsUsable();
    // The packet waits in the store and m_lastActivity is left alone; Pull refuses to drain while
    // that is still 0.
    if (!canSend) {
        m_store->push_back(piece);
        LogMessaging(Controller(), kLogError, L"MessageOut can't send: sserv=%d, addr=%d", m_sender ? 1 : 0,
                     m_location.IsUsable() ? 1 : 0);
        return;
    }
    m_lastActivity = now;
    // What a drain sent meanwhile leaves the queue, so that its cursor and the queue's front stay one place.
    const auto drained = static_cast<std::ptrdiff_t>(std::min<std::size_t>(m_cursor, m_store->size()));
    // With the cursor at 3 and 5 packets stored, the first three are erased and the fourth becomes
    // the front.
    m_store->erase(m_store->begin(), m_store->begin() + drained);
    m_cursor = 0;
    if (m_store->empty()) {
        SendLocked(piece, now);
        return;
    }
    // The oldest waiting packet goes first; the new one stays queued behind it.
    m_store->push_back(piece);
    // One packet goes in and one goes out, so a backlog of 4 stays at 4 while audio arrives; the
    // rest is left to Pull.
    const PIECE next = m_store->front();
    SendLocked(next, now);
    m_store->pop_front();
}

// The history hears of every packet sent, so that an item already delivered to every recipient records again.
void CMessageOut::SendLocked(const PIECE& piece, std::uint64_t now) {
    ++m_packetCount;
    m_lastSend = now;
    m_highestIndex = piece.index;
    // A piece without payload goes out with an empty buffer. Pull skips such pieces before it gets
    // here; ProcessBuffer does not.
    const SharedBytes payload =
        piece.HasPayload() ? MakeSharedBytes({piece.payload.get(), piece.length}) : SharedBytes{};
    m_sender->SendMedia(m_messageId, std::to_string(piece.index), &m_location, payload, piece.length, piece.duration);
    if (m_historyItem && Svc().onOutPacket) {
        Svc().onOutPacket(m_historyItem);
    }
}

// `allowed` changes its meaning on the way: first a duration in milliseconds, then the cursor
// position that this call may reach.
void CMessageOut::Pull() {
    std::uint64_t allowed = GetDuration();
    THREAD_MISC::CGuard guard(MessageLock());
    if (allowed == 0 && !m_store->empty()) {
        allowed = m_packetDuration;
    }
    if (m_lastActivity == 0 || !m_sender || !m_location.IsUsable() || m_paused) {
        LogMessaging(Controller(), kLogError, L"MessageOut can't QD: ldt=%d, sserv=%d, addr=%d, paused=%d",
                     static_cast<std::uint32_t>(m_lastActivity), m_sender ? 1 : 0, m_location.IsUsable() ? 1 : 0,
                     m_paused ? 1 : 0);
        return;
    }
    // Keeps the division below from dividing by zero, when nothing is stored or no packet length
    // is known.
    if (allowed == 0) {
        return;
    }
    const std::uint64_t now = GetTickCount64Ms();
    const std::uint64_t stored = m_store->size();
    if (m_lastSend != 0) {
        // The packet durations elapsed since the last send.
        allowed = (now - m_lastSend) * stored / allowed;
    } else {
        // Nothing was sent before, so the clock starts now and only the first stored packet may
        // go.
        m_lastSend = now;
        allowed = 1;
    }
    while (m_cursor < allowed && m_cursor < stored) {
        const PIECE piece = (*m_store)[m_cursor];
        if (piece.HasPayload()) {
            const std::uint64_t lastSend = m_lastSend;
            SendLocked(piece, now);
            // The pace stays measured from where the drain began.
            m_lastSend = lastSend;
        }
        // Advances past pieces without payload too, so they cannot hold up the drain.
        ++m_cursor;
        if (LimitReachedLocked()) {
            // Ends the loop after this packet; what lies beyond the cursor stays in the store.
            allowed = 0;
        }
    }
}

int CMessageOut::ReservedQuery() {
    return 0;
}

// A message whose source ended keeps the packets still queued behind the send for the drain; only one that cannot
// send (no location, or idle past its limit) gives them up.
void CMessageOut::Finish() {
    m_finished = true;
    if (!GetLocation().IsUsable() || IsIdle()) {
        Stop();
    }
    ReleaseChain();
}

std::shared_ptr<CAudioChain> CMessageOut::CreateChains(const CAudioFormat& format) {
    auto chain = std::make_shared<CAudioChain>(format);
    SetChain(chain);
    return chain;
}

void CMessageOut::SetChain(const std::shared_ptr<CAudioChain>& chain) {
    THREAD_MISC::CGuard guard(MessageLock());
    m_chain = chain;
}

void CMessageOut::ReleaseChain() {
    // The chain is moved out under the lock and destroyed after it, so its teardown cannot run
    // while the message lock is held.
    std::shared_ptr<CAudioChain> chain;
    {
        THREAD_MISC::CGuard guard(MessageLock());
        chain = std::move(m_chain);
    }
}

void CMessageOut::SetTag(const std::string& tag) {
    THREAD_MISC::CGuard guard(MessageLock());
    m_tag = tag;
}

std::string CMessageOut::GetTag() {
    THREAD_MISC::CGuard guard(MessageLock());
    return m_tag;
}

// An empty store does not count as done, so BackgroundStep does not retire a message that has
// nothing stored.
bool CMessageOut::IsPlaybackDone() {
    THREAD_MISC::CGuard guard(MessageLock());
    return !m_store->empty() && m_cursor >= StoredLocked();
}

bool CMessageOut::IsIdle() {
    return IdleMs() > 20000;
}

bool CMessageOut::IsLimitReached() {
    THREAD_MISC::CGuard guard(MessageLock());
    return LimitReachedLocked();
}

// The packet cap holds for emergencies too; only the duration limit is waived. The +1 asks whether
// the next packet would still fit: with a limit of 1000 ms and packets of 60 ms, 15 sent gives 960
// and goes on, 16 sent gives 1020 and stops.
bool CMessageOut::LimitReachedLocked() const {
    if (m_packetCount >= kMaxPackets) {
        return true;
    }
    if (!EmergencyId().empty()) {
        return false;
    }
    return m_maxDurationMs != 0 && m_maxDurationMs < static_cast<std::uint64_t>(m_packetCount + 1) * m_packetDuration;
}

void CMessageOut::SetConnectJob(const std::shared_ptr<CNetworkJob>& job) {
    THREAD_MISC::CGuard guard(MessageLock());
    m_connectJob = job;
}

// The job is held weakly, so one that has already gone is skipped. Cancel runs outside the lock,
// since it may lead back into this message.
void CMessageOut::CancelConnect() {
    std::shared_ptr<CNetworkJob> job;
    {
        THREAD_MISC::CGuard guard(MessageLock());
        job = m_connectJob.lock();
    }
    if (job) {
        job->Cancel();
    }
}

std::vector<PIECE> CMessageOut::CopySentPieces() {
    THREAD_MISC::CGuard guard(MessageLock());
    return {m_sentPieces.begin(), m_sentPieces.end()};
}

std::uint32_t CMessageOut::GetSentCount() {
    THREAD_MISC::CGuard guard(MessageLock());
    return m_packetCount;
}

// An item that reports itself ready belongs to the history from now on: the message's end hands nothing over.
void CMessageOut::NoteHistoryReadyLocked() {
    if (!m_historyHandedOver && m_historyItem && Svc().isItemReady && Svc().isItemReady(m_historyItem)) {
        m_historyHandedOver = true;
    }
}

void CMessageOut::HandOverHistory() {
    if (!m_historyItem || m_historyHandedOver || !Svc().endOutMessage) {
        return;
    }
    // Without a controller or settings, history counts as enabled.
    const auto settings = Controller() ? Controller()->GetSettings() : nullptr;
    Svc().endOutMessage(m_historyItem, *this, !settings || settings->GetEnableHistory());
    m_historyHandedOver = true;
}

void CMessageOut::LogStatistics() {
    // The short form with the invalid address is kept for a message that had neither a usable
    // location nor a packet.
    if (m_location.IsUsable() || m_totalPackets != 0) {
        LogMessaging(Controller(), kLogInfo,
                     L"Outgoing message [%s] network statistics: packets [total %u / sent %u] duration [%u ms]",
                     W(m_messageId), m_totalPackets, m_packetCount, m_totalDuration);
    } else {
        LogMessaging(Controller(), kLogInfo, L"Outgoing message [%s] address: %s packets [total %u / sent %u]",
                     W(m_messageId), std::wstring(L"<invalid>"), m_totalPackets, m_packetCount);
    }
}

}  // namespace MESSAGING
