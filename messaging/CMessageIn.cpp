/*
 * Carries a received voice message from packet to decoder through one indexed store. ProcessBuffer
 * deciphers a packet, stores it under the message lock and then, with the lock released, feeds a
 * late packet to the decoder and asks the manager for a start once enough is stored. Pull later
 * moves m_cursor through the store into the decoder, and Pause moves it back. Threads share the
 * store, the cursor and the chain head under that lock, which is released before the manager is
 * asked to start the message or the end notifier is told.
 */
#include "messaging/CMessageIn.h"

#include <algorithm>

#include "audio/CAudioChain.h"
#include "audio/CAudioDecipher.h"
#include "audio/CAudioFilterDeflateBase.h"
#include "client/CClient.h"
#include "foundation/Clocks.h"
#include "messaging/CMessageInEndCb.h"
#include "messaging/MessagingLog.h"
#include "messaging/NetworkStatistics.h"
#include "messaging/PieceBuffer.h"
#include "platform/kernel/MulDiv.h"

namespace MESSAGING {

namespace {

// The 32-bit tick wraps after about 49.7 days, so two ticks may be compared only by unsigned
// subtraction, as CheckTimeout does.
std::uint32_t TickCount() {
    return static_cast<std::uint32_t>(GetTickCount64Ms());
}

// Gives null for a null filter and for a chain head of another kind, so callers test the result.
std::shared_ptr<CAudioFilterDeflateBase> AsDecoder(const std::shared_ptr<CAudioFilter>& filter) {
    return std::dynamic_pointer_cast<CAudioFilterDeflateBase>(filter);
}

}  // namespace

// Buffers handed to the decoder carry a pointer to this object, so it has to outlive them all;
// static storage sees to that.
const CAudioFormat CMessageIn::kPacketFormat(16, 1, 32000);

// m_wasLive keeps the flag as it was passed in and is not written again, so the end of the message
// can still tell a live one from a replay.
CMessageIn::CMessageIn(CClient* controller, Services services, const Item& recipient,
                       std::shared_ptr<CSocketServer> sender, bool live)
    : CMessageBase(controller, std::move(services), recipient, std::move(sender), live), m_wasLive(live) {}

CMessageIn::CMessageIn(CClient* controller, Services services) : CMessageBase(controller, std::move(services)) {}

CMessageIn::~CMessageIn() {
    THREAD_MISC::CGuard guard(MessageLock());
    if (m_chainHead) {
        // The chain head is shared and may outlive the message, so it is stopped here and, while
        // playing, loses its source.
        m_chainHead->Stop();
        if (IsPlaying()) {
            m_chainHead->SetSource({});
        }
    }
}

AudioBufferDesc CMessageIn::Deciphered(AudioBufferDesc buffer) {
    if (m_decipher && buffer.data) {
        const AudioHeaderDesc plain = m_decipher->DecryptPacket(buffer.data.get(), buffer.size);
        if (!plain.IsEmpty()) {
            // Data and size change together, since the plain text may differ in length; index,
            // time and duration stay those of the received packet.
            buffer.data = plain.data;
            buffer.size = plain.length;
        }
    }
    return buffer;
}

void CMessageIn::ProcessBuffer(AudioBufferDesc received) {
    AudioBufferDesc buffer = Deciphered(std::move(received));
    // A packet without a duration of its own counts with the message's packet duration, or it
    // would add nothing to the total.
    if (buffer.duration == 0) {
        buffer.duration = m_packetDuration;
    }
    // Finish has already measured the store or is about to, so later packets are turned away
    // before they can change it.
    if (m_finished) {
        LogMessaging(Controller(), kLogInfo, L"Skipping audio packet of a finished message");
        return;
    }
    Arrival arrival;
    {
        // The lock covers the storing alone: CheckReadiness takes it again and then calls the
        // manager without it.
        THREAD_MISC::CGuard guard(MessageLock());
        arrival = StoreLocked(buffer);
    }
    // While the packet duration is unknown the packet stays in the store, but it is neither fed
    // late nor counted towards a start.
    if (arrival.drop || m_packetDuration == 0) {
        return;
    }
    const std::shared_ptr<CAudioFilter> decoder = GetChainHead();
    // A duplicate or empty packet comes back with stored false, so it is not fed a second time.
    if (decoder && m_live && arrival.stored) {
        FeedLatePacket(decoder, buffer, arrival.behindCursor);
    }
    CheckReadiness(decoder, buffer);
}

// Three outcomes: drop ends the receiving path, stored means the packet took an empty slot, and
// neither means a duplicate or empty packet, after which readiness is still checked.
CMessageIn::Arrival CMessageIn::StoreLocked(const AudioBufferDesc& buffer) {
    m_lastActivity = std::max(m_lastActivity, buffer.time);
    const std::uint32_t index = buffer.index;
    PieceStore& store = *m_store;
    // The store is resized to index + 1, so this test bounds its memory: 65535 is the highest
    // index accepted and gives 65536 slots.
    if (index >= kIndexLimit) {
        LogStrangePacket(index, StoredLocked(), true);
        return {true, false};
    }
    // A live message that joins a stream late starts its store at its first packet: that packet is not strange.
    if (store.empty() && m_live) {
        GetSystemFileTime(&m_created);
        // A first packet with index 40 makes 41 slots and a first index of 40, so the growth test
        // below sees an index inside the store. Tunnel numbers are made relative by
        // OnTunnelPacketNumber and need no such offset.
        if (!m_viaTunnel) {
            m_firstIndex = index;
            store.resize(std::size_t{index} + 1);
        }
    }
    if (GrowsTooFar(index, StoredLocked())) {
        return {true, false};
    }
    // Indexes that were skipped become slots without a payload, which a packet arriving out of
    // order can still fill.
    if (index >= store.size()) {
        store.resize(std::size_t{index} + 1);
    }
    PIECE& slot = store[index];
    // The first copy of a packet wins, which keeps m_packetCount and m_totalDuration at one count
    // per index.
    if (buffer.data && buffer.size != 0 && !slot.HasPayload()) {
        m_totalDuration += buffer.duration;
        ++m_packetCount;
        slot = PIECE{buffer.data, buffer.size, buffer.duration, index, buffer.time};
        // m_cursor is the next index to feed: with the cursor at 12, packet 11 is behind it, while
        // packet 12 is still picked up by the next pull.
        return {false, true, index < m_cursor};
    }
    LogMessaging(Controller(), kLogError,
                 L"Message [%s]: failed to store audio packet%d : Buffer.data [%d], size %d, storage size %d",
                 W(m_messageId), index, buffer.data ? 1 : 0, buffer.size, slot.length);
    return {false, false};
}

// A packet far beyond the store is strange: a tunnel message, whose numbers may be stale, drops it, others grow
// their store to take it.
bool CMessageIn::GrowsTooFar(std::uint32_t index, std::uint32_t stored) {
    // With 20 slots stored, index 120 passes quietly and 121 is the first to count as strange.
    if (index < stored || index <= stored + 100) {
        return false;
    }
    LogStrangePacket(index, stored, m_viaTunnel);
    return m_viaTunnel;
}

// The last word tells what became of the packet: the store grew to take it, or it was dropped.
void CMessageIn::LogStrangePacket(std::uint32_t index, std::uint32_t stored, bool dropped) {
    LogMessaging(Controller(), kLogError,
                 L"Message [%s] has received strange packet: packets %d, buf size %d, new index %d; %s", W(m_messageId),
                 m_packetCount, stored, index, std::wstring(dropped ? L"rejected" : L"accepted"));
}

// A packet that arrives after the feed has passed its position still reaches the jitter buffer. Whether it had
// passed is judged when the packet is stored: judged later, a feed that took the packet meanwhile plays it twice.
void CMessageIn::FeedLatePacket(const std::shared_ptr<CAudioFilter>& decoder, const AudioBufferDesc& buffer,
                                bool behindCursor) {
    if (!IsPlaying()) {
        return;
    }
    if (!decoder->IsReady()) {
        LogMessaging(Controller(), kLogError, L"Active real msg [%s] hasn't started the codec", W(GetMessageId()));
        return;
    }
    // A packet at or past the cursor is left to Pull, and a paused message keeps the packet in its
    // store only.
    if (!m_paused && behindCursor) {
        decoder->ProcessBuffer({buffer.data, buffer.size, buffer.index, buffer.time, 0, &kPacketFormat, nullptr});
    }
}

void CMessageIn::CheckReadiness(const std::shared_ptr<CAudioFilter>& decoder, const AudioBufferDesc& buffer) {
    std::uint32_t stored = 0;
    {
        THREAD_MISC::CGuard guard(MessageLock());
        // Packets may arrive out of order, so the time only moves forward; a first packet time of
        // 0 means none has been noted yet.
        m_lastPacketTime = std::max(m_lastPacketTime, buffer.time);
        if (m_firstPacketTime == 0) {
            m_firstPacketTime = m_lastPacketTime;
        }
        // Replays and messages already reported as ready only have their times updated, so a
        // further packet does not ask for another start.
        if (!m_live || m_ready) {
            return;
        }
        // Zero means that the prefill has not been asked for yet. Without a decoder it stays zero
        // and the message is ready at its first packet.
        if (m_prefillPackets == 0 && decoder) {
            // The probe runs before GetPrefill, so that a decoder which needs a packet to look at
            // has seen one when it is asked.
            if (const auto deflate = AsDecoder(decoder); deflate && deflate->NeedsProbe() && buffer.data) {
                deflate->ProbePacket(buffer.data.get(), buffer.size);
            }
            m_prefillPackets = static_cast<std::uint32_t>(std::max(decoder->GetPrefill(), 0));
        }
        stored = StoredLocked();
        // Slots before the first index do not count: with first index 40 and 45 slots the count is
        // 5, so a prefill of 6 waits for one more. Gaps after it do count, so a lost packet does
        // not hold up the start.
        const std::uint32_t counted = m_firstIndex < stored ? stored - m_firstIndex : stored;
        if (counted < m_prefillPackets) {
            return;
        }
        // Set under the lock, so that of two threads arriving here only one goes on to ask for the
        // start.
        m_ready = true;
    }
    const auto self = SharedMessage();
    if (!self) {
        LogMessaging(Controller(), kLogError, L"Critical: can't downcast to MSG_BASE!");
        return;
    }
    LogMessaging(Controller(), kLogInfo, L"Message ready to be started: buffer contains %d packets", stored);
    if (Svc().tryStartMessage) {
        Svc().tryStartMessage(self);
    }
}

void CMessageIn::Pull() {
    // A nested or concurrent pull returns at once instead of waiting for the lock. The flag is
    // cleared before OnPlayed is called, so the notifier may lead to another pull.
    if (m_pulling.exchange(true)) {
        return;
    }
    std::shared_ptr<ISoundBufferPlayCallback> ended;
    {
        THREAD_MISC::CGuard guard(MessageLock());
        const std::shared_ptr<CAudioFilter> decoder = m_chainHead;
        if (decoder && !m_paused && IsPlaying()) {
            ended = FeedDecoderLocked(*decoder);
        }
        m_pulling = false;
    }
    if (ended) {
        ended->OnPlayed();
    }
}

// Returns the end notifier when the end of playback is reached; the caller tells it after releasing the lock.
std::shared_ptr<ISoundBufferPlayCallback> CMessageIn::FeedDecoderLocked(CAudioFilter& decoder) {
    const int before = decoder.GetPacketCount();
    const std::uint32_t stored = StoredLocked();
    // The last stored packet of a live message may be followed by more until Finish is called; a
    // replay has no such wait.
    const bool lastIsFinal = m_finished || (!m_live && !m_wasLive);
    while (m_cursor < stored && decoder.NeedsData()) {
        std::shared_ptr<ISoundBufferPlayCallback> callback = m_bufferCallback;
        // With 50 slots stored this is cursor 49. Moving m_endNotify into the callback empties the
        // member, so the ending branch below has nothing left to tell and the end is reported
        // once. The callback takes the place of m_bufferCallback for this packet.
        if (m_cursor + 1 == stored && lastIsFinal && m_endNotify) {
            LogMessaging(Controller(), kLogInfo, L"Last packet of msg %s (index %u / %u) goes to playback",
                         W(m_messageId), m_cursor, stored - 1);
            callback = std::make_shared<CMessageInEndCb>(m_chainHead, std::move(m_endNotify));
        }
        // Slots without a payload are handed over too, with their index, so the cursor passes a
        // lost packet instead of stopping at it.
        const PIECE& piece = (*m_store)[m_cursor];
        decoder.ProcessBuffer({piece.payload, piece.length, m_cursor, piece.time, 0, &kPacketFormat, callback});
        ++m_cursor;
    }
    decoder.Pull();
    std::shared_ptr<ISoundBufferPlayCallback> ended;
    // A replay is due to end only while it still holds its notifier; once the last packet has
    // carried that away, the callback stops the decoder. A finished message is due either way.
    const bool endDue = (!m_live && !m_wasLive && m_endNotify) || m_finished;
    // The second case is a decoder that took nothing and is not ready: waiting for the cursor to
    // reach the end would last for good.
    if (endDue && (m_cursor >= stored || (m_cursor == 0 && !decoder.IsReady()))) {
        // A decoder that still holds packets is flushed and left running; a later pull finds it
        // empty and stops it.
        if (decoder.GetBuffered() != 0) {
            decoder.Flush();
        } else {
            decoder.Stop();
            ended = std::move(m_endNotify);
        }
    }
    // The tick starts with the first pull and moves on when the decoder's packet count changes,
    // which is what CheckTimeout takes for progress.
    if (m_progressTick == 0 || decoder.GetPacketCount() != before) {
        m_progressTick = TickCount();
    }
    return ended;
}

int CMessageIn::ReservedQuery() {
    const auto decoder = GetChainHead();
    return decoder ? decoder->ReservedQuery() : 0;
}

// The decipher has to be set up before a ciphered header comes in; without one the header reaches
// the base class as given.
void CMessageIn::SetHeader(const AudioHeaderDesc& header) {
    AudioHeaderDesc plain = header;
    if (m_decipher && header.data) {
        if (AudioHeaderDesc deciphered = m_decipher->DecryptPacket(header.data.get(), header.length);
            !deciphered.IsEmpty()) {
            plain = std::move(deciphered);
        }
    }
    CMessageBase::SetHeader(plain);
}

void CMessageIn::SetChainHead(const std::shared_ptr<CAudioFilter>& decoder) {
    THREAD_MISC::CGuard guard(MessageLock());
    // The old head is cut off first, so that it no longer draws on this message. A new head gets
    // its source here only in mid-playback; otherwise SetPlaying gives it one.
    if (m_chainHead) {
        m_chainHead->SetSource({});
    }
    m_chainHead = decoder;
    if (decoder && IsPlaying()) {
        decoder->SetSource(SharedFromThis());
    }
}

// Only the first of two calls, concurrent or nested (the history's end may finish the message again), logs the
// statistics and ends the history.
void CMessageIn::Finish() {
    // The flag is raised before the store is measured, so that ProcessBuffer turns later packets
    // away. A replay skips the statistics and its history.
    if (!m_finished.exchange(true) && (m_live || m_wasLive)) {
        LogStatisticsAndEndHistory();
    }
    THREAD_MISC::CGuard guard(MessageLock());
    m_cursor = std::min(m_cursor, StoredLocked());
}

void CMessageIn::LogStatisticsAndEndHistory() {
    NetworkStatistics statistics;
    std::uint32_t duration = 0;
    std::shared_ptr<CHistoryItem> item;
    {
        THREAD_MISC::CGuard guard(MessageLock());
        // Everything needed is copied under the lock, because the logging and the history services
        // below run without it.
        statistics = MeasureStore(*m_store, m_packetDuration);
        // Lost packets count as well, since each slot stands for one packet duration: 150 slots of
        // 20 ms give 3000 ms.
        duration = m_packetDuration * StoredLocked();
        item = m_historyItem;
    }
    LogMessaging(Controller(), kLogNotice,
                 L"Incoming message [%s] network statistics: packets [total %u / lost %u] jitter [avg %i ms / max %i "
                 L"ms] duration [%u ms]",
                 W(GetMessageId()), statistics.total, statistics.lost, statistics.averageJitterMs,
                 statistics.maxJitterMs, duration);
    const auto self = SharedMessage();
    // A zero duration means that nothing was stored or the packet duration is unknown, and such a
    // message leaves the history alone.
    if (duration == 0 || !self || !Svc().endInMessage) {
        return;
    }
    if (!item && Svc().beginInMessage) {
        item = Svc().beginInMessage(self);
    }
    Svc().endInMessage(self, item);
}

int CMessageIn::GetMissingPercent(std::uint32_t expected) {
    THREAD_MISC::CGuard guard(MessageLock());
    if (expected == 0) {
        return 0;
    }
    if (m_packetCount == 0) {
        return 100;
    }
    // 150 packets of 200 expected give 100 * 50 / 200 = 25. The zero test above keeps the divisor
    // valid. The result is not clamped: 220 packets of 200 give -10.
    return plat::MulDiv(100, static_cast<std::int32_t>(expected) - static_cast<std::int32_t>(m_packetCount),
                        static_cast<std::int32_t>(expected));
}

int CMessageIn::GetGapPercent() {
    THREAD_MISC::CGuard guard(MessageLock());
    if (m_store->empty() || m_packetCount == 0) {
        return 100;
    }
    // Measures against the slots in the store, not against a caller's number: 45 packets in 50
    // slots are 90 percent filled, a gap of 10. The division rounds down, so 2 of 3 gives 66 and a
    // gap of 34.
    const std::uint64_t filled = std::uint64_t{m_packetCount} * 100 / StoredLocked();
    return 100 - static_cast<int>(std::min<std::uint64_t>(100, filled));
}

void CMessageIn::Pause() {
    THREAD_MISC::CGuard guard(MessageLock());
    m_progressTick = 0;
    if (m_chainHead && IsPlaying()) {
        // Read before Reset, which empties the decoder. With the cursor at 30 and 8 packets
        // buffered, playback resumes from 22; with the cursor at 5 it resumes from 0, as the
        // subtraction would wrap.
        const auto buffered = static_cast<std::uint32_t>(std::max(m_chainHead->GetBuffered(), 0));
        m_paused = true;
        m_chainHead->Reset();
        m_cursor = buffered > m_cursor ? 0 : m_cursor - buffered;
        return;
    }
    m_paused = true;
}

void CMessageIn::Resume() {
    THREAD_MISC::CGuard guard(MessageLock());
    if (m_paused) {
        m_paused = false;
        // A cleared tick makes the next pull start the time afresh, so the pause itself does not
        // count as a stall.
        m_progressTick = 0;
    }
}

std::uint32_t CMessageIn::GetPlayPosition() {
    THREAD_MISC::CGuard guard(MessageLock());
    if (!m_chainHead || !IsPlaying()) {
        return m_cursor;
    }
    // Same arithmetic as in Pause, but nothing moves: the cursor tells what was fed, the result
    // what has left the decoder.
    const auto buffered = static_cast<std::uint32_t>(std::max(m_chainHead->GetBuffered(), 0));
    return buffered > m_cursor ? 0 : m_cursor - buffered;
}

std::shared_ptr<CAudioChain> CMessageIn::CreateChains(const CAudioFormat& format) {
    auto chain = std::make_shared<CAudioChain>(format);
    THREAD_MISC::CGuard guard(MessageLock());
    m_chain = chain;
    return chain;
}

void CMessageIn::ReleaseChain() {
    // Declared before the guard, so it is destroyed after the lock is released and the chain's
    // destructor does not run under it.
    std::shared_ptr<CAudioChain> chain;
    THREAD_MISC::CGuard guard(MessageLock());
    chain = std::move(m_chain);
}

// The other message (an early holder of this one's packets, always an incoming one) is locked first, then this
// one. The last packet runs the receiving path once for the whole batch, after both locks are released: that path
// may call the manager, which takes its table locks.
void CMessageIn::AdoptPackets(CMessageBase& other) {
    auto* early = dynamic_cast<CMessageIn*>(&other);
    // Adopting from itself is refused, since the store would be read and filled at once. The
    // stored-packet test is made without the lock, so emptiness is tested again below.
    if (early == nullptr || early == this || !other.HasStoredPackets()) {
        return;
    }
    PIECE last;
    {
        THREAD_MISC::CGuard otherGuard(early->MessageLock());
        PieceStore& source = *early->m_store;
        if (source.empty()) {
            return;
        }
        // The last piece is taken out undeciphered, because ProcessBuffer deciphers it itself.
        last = source.back();
        source.pop_back();
        THREAD_MISC::CGuard guard(MessageLock());
        TakeEarlyPiecesLocked(source, last);
    }
    ProcessBuffer(BufferOf(last));
}

void CMessageIn::TakeEarlyPiecesLocked(const PieceStore& source, const PIECE& last) {
    PieceStore& store = *m_store;
    // Growing to the last index now also keeps the final ProcessBuffer call from taking that
    // packet for a strange one.
    if (last.index < kIndexLimit && store.size() <= last.index) {
        store.resize(std::size_t{last.index} + 1);
    }
    m_lastActivity = last.time;
    for (const PIECE& piece : source) {
        // This message's own decipher is applied here, so the holder's pieces have to be as they
        // were received.
        AudioBufferDesc buffer = Deciphered(BufferOf(piece));
        if (!buffer.data || buffer.size == 0 || buffer.index >= kIndexLimit) {
            continue;
        }
        if (store.size() <= buffer.index) {
            store.resize(std::size_t{buffer.index} + 1);
        }
        // A packet already received directly is kept, and the early copy is not counted again.
        if (store[buffer.index].HasPayload()) {
            continue;
        }
        const std::uint32_t duration = piece.duration != 0 ? piece.duration : m_packetDuration.load();
        ++m_packetCount;
        m_totalDuration += duration;
        store[buffer.index] = PIECE{buffer.data, buffer.size, duration, buffer.index, piece.time};
    }
}

bool CMessageIn::OnTunnelPacketNumber(std::uint32_t& number) {
    THREAD_MISC::CGuard guard(MessageLock());
    // A highest index of UINT32_MAX means that no number has been seen. Until a packet is stored,
    // each new number becomes the base.
    if (m_highestIndex == UINT32_MAX || m_store->empty()) {
        LogMessaging(Controller(), kLogInfo, L"tunnel message %s 1st packet: expected %d, received %d ", W(m_messageId),
                     m_tunnelBase, number);
        m_tunnelBase = number;
    }
    if (m_highestIndex == UINT32_MAX || number > m_highestIndex) {
        m_highestIndex = number;
    }
    // With base 1040, number 1043 becomes index 3, while 1039 is refused and left unchanged.
    // m_highestIndex keeps the number as sent, not the relative index.
    if (number >= m_tunnelBase) {
        number -= m_tunnelBase;
        return true;
    }
    LogMessaging(Controller(), kLogError, L"Early bird at tunnel message %s: base %d, last %d, received %d",
                 W(m_messageId), m_tunnelBase, m_highestIndex, number);
    return false;
}

bool CMessageIn::IsNearPacketNumber(std::uint32_t number) {
    THREAD_MISC::CGuard guard(MessageLock());
    if (m_highestIndex == UINT32_MAX || m_store->empty()) {
        return true;
    }
    // The smaller is taken from the larger because the numbers are unsigned. With 1040 as the
    // highest, 541 to 1539 count as near.
    const std::uint32_t distance = number > m_highestIndex ? number - m_highestIndex : m_highestIndex - number;
    return distance < 500;
}

void CMessageIn::Rewind() {
    SetCursor(0);
}

void CMessageIn::SetPlaying(bool start) {
    if (const auto decoder = GetChainHead()) {
        // The manager's thread pulls the decoder, which reads its source, under the message lock.
        THREAD_MISC::CGuard guard(MessageLock());
        decoder->SetSource(start ? SharedFromThis() : nullptr);
    }
    if (Controller() == nullptr) {
        return;
    }
    if (start) {
        Controller()->OnIncomingAudioStart(m_wasLive);
        return;
    }
    Controller()->OnIncomingAudioEnd(m_wasLive);
    ReleaseChain();
    // The manager notes the time of this call, and IsQuiet counts its silence from there.
    if (const auto self = SharedMessage(); self && Svc().markPlaybackEnded) {
        Svc().markPlaybackEnded(self);
    }
}

bool CMessageIn::CheckTimeout() {
    std::uint32_t progressTick = 0;
    {
        THREAD_MISC::CGuard guard(MessageLock());
        progressTick = m_progressTick;
    }
    // Applies to a live, unpaused message that was pulled at least once since its start or last
    // pause. The subtraction survives a wrap: from 0xFFFFFF00 to 0x100 is 512 ms.
    if (m_live && !m_paused && progressTick != 0 && TickCount() - progressTick > 6000) {
        // Called without the message lock, because CMessageInTunnel locks its record before its
        // template and the opposite order could deadlock.
        if (Svc().renewInTunnelOf) {
            Svc().renewInTunnelOf(*this);
        }
        THREAD_MISC::CGuard guard(MessageLock());
        LogMessaging(Controller(), kLogError,
                     L"Message [%s] marked as read by timeout; packets %d, buffer %d, cursor %d", W(m_messageId),
                     m_packetCount, StoredLocked(), m_cursor);
        return true;
    }
    if (!m_finished) {
        return false;
    }
    // A finished message with packets left to play is given up only when it is neither playing nor
    // paused.
    if (HasStoredPackets() && !IsPlaybackDone()) {
        return !(IsPlaying() || m_paused);
    }
    return true;
}

bool CMessageIn::IsPlaybackDone() {
    THREAD_MISC::CGuard guard(MessageLock());
    const bool playing = IsPlaying();
    const bool decoderDone = m_chainHead && !m_chainHead->IsReady();
    if (m_cursor >= StoredLocked()) {
        // Once everything is fed, the decoder may still be sounding, so a playing message is done
        // only when its decoder is no longer ready.
        return m_chainHead && playing ? decoderDone : true;
    }
    return m_cursor == 0 && playing && decoderDone;
}

bool CMessageIn::IsAtLastPacket() {
    THREAD_MISC::CGuard guard(MessageLock());
    // With 50 slots, cursors 49 and 50 qualify. Cursor 0 does not, so a one-packet message answers
    // true only after its packet was fed.
    return m_cursor != 0 && m_cursor + 1 >= StoredLocked();
}

bool CMessageIn::SetupDecipher(const std::string& initString, Crypt::CRsa* rsa) {
    // Prepared apart and installed only on success, so a failed call leaves m_decipher as it was.
    auto decipher = std::make_shared<CAudioDecipher>(Controller());
    if (!decipher->SetInitString(initString, rsa)) {
        return false;
    }
    THREAD_MISC::CGuard guard(MessageLock());
    m_decipher = std::move(decipher);
    return true;
}

// A replay without a notifier is not brought to its end by FeedDecoderLocked unless it is
// finished, because endDue asks for one.
void CMessageIn::SetEndNotify(std::shared_ptr<ISoundBufferPlayCallback> notify) {
    THREAD_MISC::CGuard guard(MessageLock());
    m_endNotify = std::move(notify);
}

void CMessageIn::SetBufferCallback(std::shared_ptr<ISoundBufferPlayCallback> callback) {
    THREAD_MISC::CGuard guard(MessageLock());
    m_bufferCallback = std::move(callback);
}

std::shared_ptr<CMessageIn> CMessageIn::CloneForTunnel() {
    auto clone = std::make_shared<CMessageIn>(Controller(), Svc(), GetRecipient(), m_sender, m_live);
    clone->SetMessageId(GetMessageId());
    // The header is copied before the clone gets its decipher: it is already plain, and SetHeader
    // would otherwise decipher it again.
    clone->SetHeader(GetHeader());
    clone->SetCodecName(GetCodecName());
    THREAD_MISC::CGuard guard(MessageLock());
    clone->m_packetDuration = m_packetDuration.load();
    clone->m_decipher = m_decipher;
    const auto decoder = AsDecoder(m_chainHead);
    if (!decoder) {
        return clone;
    }
    clone->m_chainHead = decoder->Clone();
    const bool stored = !m_store->empty();
    // With base 0 and highest number 140 the clone expects 1140; a clone of that one, whose base
    // is no longer below 1000, goes back to 0. The first packet to arrive replaces this base in
    // OnTunnelPacketNumber.
    clone->m_tunnelBase = m_tunnelBase < 1000 && stored ? m_highestIndex + 1000 : 0;
    return clone;
}

std::uint32_t CMessageIn::GetTunnelBase() {
    THREAD_MISC::CGuard guard(MessageLock());
    return m_tunnelBase;
}

std::uint32_t CMessageIn::GetFirstIndex() {
    THREAD_MISC::CGuard guard(MessageLock());
    return m_firstIndex;
}

std::uint32_t CMessageIn::GetPrefillPackets() {
    THREAD_MISC::CGuard guard(MessageLock());
    return m_prefillPackets;
}

std::uint32_t CMessageIn::GetStoredPacketCount() {
    THREAD_MISC::CGuard guard(MessageLock());
    return m_packetCount;
}

bool CMessageIn::IsReadyToStart() {
    THREAD_MISC::CGuard guard(MessageLock());
    return m_ready;
}

}  // namespace MESSAGING
