/*
 * Takes one stream's packets in through `ProcessBuffer` and sends PCM out through `PushBuffer`, by
 * one of two paths. With a jitter buffer, `StorePacket` only files the packet, and a later `Pull`
 * runs `PullDue`, `ProduceNext` and `PushPcm`; without one, `DecodeNow` does it all at once. A
 * header has to be stored before `InitDecoder` can succeed, and the codec then reports its
 * parameters through `SetStreamParams`, which picks the path. `m_maxIndex` and `m_nextIndex` tie
 * the two sides together: their distance is the backlog. Methods call each other with the lock
 * already held, so it must stay re-entrant.
 */
#include "audio/CAudioFilterDeflateBase.h"

#include <algorithm>

#include "foundation/ClientLog.h"
#include "foundation/Clocks.h"

namespace {

// Without a jitter buffer the decoder wants more while the chain below holds less than this many ms.
constexpr std::uint32_t kDirectBufferMs = 50;

// Rounds up: 100 ms of margin in 60 ms packets gives (100 + 59) / 60 = 2, and 120 ms also gives 2.
// The divisor must not be zero, so callers check the duration first.
std::uint32_t CeilDiv(std::uint32_t value, std::uint32_t divisor) {
    return (value + divisor - 1) / divisor;
}

}  // namespace

CAudioFilterDeflateBase::CAudioFilterDeflateBase(CClient* controller, bool useJitterBuffer,
                                                 std::shared_ptr<CJitterBuffersManager> jitterManager,
                                                 SenderKey senderKey)
    : m_controller(controller),
      m_useJitterBuffer(useJitterBuffer),
      m_jitterManager(std::move(jitterManager)),
      m_senderKey(std::move(senderKey)) {}

// The destination is replaced even when the call then returns false because a codec already
// exists, for example one created by `SetHeader`.
bool CAudioFilterDeflateBase::Start(const std::weak_ptr<CAudioFilter>& destination, const CAudioFormat*) {
    THREAD_MISC::CGuard guard(m_lock);
    CAudioFilterDefaultImpl::SetDestination(destination);
    if (IsReady()) {
        return false;
    }
    // Clearing has to come before `InitDecoder`, since the codec fills these same fields through
    // `SetStreamParams`.
    ClearStream();
    if (!InitDecoder()) {
        return false;
    }
    LogToClient(m_controller, kLogInfo,
                L"New incoming audio %s, sample rate %d, %d samples in frame, %d frames in packet", GetCodecName(),
                m_sampleRate, m_samplesPerFrame, m_framesPerPacket);
    // A codec that still has no packet duration cannot be scheduled, so the start counts as
    // failed.
    return GetPacketDuration() > 0;
}

void CAudioFilterDeflateBase::ClearStream() {
    m_outputFormat.Clear();
    m_samplesPerFrame = m_frameMs = m_sampleRate = m_framesPerPacket = 0;
    m_maxIndex = m_nextIndex = 0;
    m_nextDue = 0;
    m_decodedCount = 0;
    m_draining = false;
    m_playing = false;
    // With the prefill at 1, the cleared `m_maxIndex` of 0 does not pass for a filled buffer.
    m_prefill = 1;
}

void CAudioFilterDeflateBase::Stop() {
    THREAD_MISC::CGuard guard(m_lock);
    if (IsReady()) {
        // Flushing needs the codec, the jitter buffer and the destination, so all three are given
        // up only afterwards.
        Flush();
        ReleaseJitterBuffer();
        m_maxIndex = m_nextIndex = 0;
        DestroyDecoder();
        // The map is emptied before any callback runs, so a callback that re-enters the decoder
        // cannot change the container being walked.
        const auto callbacks = std::move(m_callbacks);
        m_callbacks.clear();
        for (const auto& [index, callback] : callbacks) {
            callback->OnPlayed();
        }
    } else {
        // A jitter buffer can be held while no codec exists, and the sender's stream must be ended
        // then too.
        ReleaseJitterBuffer();
    }
    CAudioFilterDefaultImpl::Stop();
}

// Gives the buffer back to the manager before dropping the pointer. Repeated calls do nothing,
// because the pointer is empty after the first.
void CAudioFilterDeflateBase::ReleaseJitterBuffer() {
    if (m_jitterBuffer && m_jitterManager) {
        m_jitterManager->ReleaseBuffer(foundation::ClientLogger(m_controller), m_senderKey, m_jitterBuffer);
    }
    m_jitterBuffer.reset();
}

// Overrides the shared behaviour with nothing, so detaching leaves the links and the stream as
// they are.
void CAudioFilterDeflateBase::Detach() {}

void CAudioFilterDeflateBase::SetDestination(const std::weak_ptr<CAudioFilter>& destination) {
    THREAD_MISC::CGuard guard(m_lock);
    // An expired destination is logged but still stored; from then on `Pull` leaves packets in the
    // jitter buffer.
    if (destination.expired()) {
        LogToClient(m_controller, kLogError, L"SetDestination NULL 0x%X", reinterpret_cast<std::uintptr_t>(this));
    }
    CAudioFilterDefaultImpl::SetDestination(destination);
}

void CAudioFilterDeflateBase::SetSource(const std::weak_ptr<CAudioFilter>& source) {
    THREAD_MISC::CGuard guard(m_lock);
    CAudioFilterDefaultImpl::SetSource(source);
}

CAudioFormat CAudioFilterDeflateBase::GetOutputFormat() {
    THREAD_MISC::CGuard guard(m_lock);
    return m_outputFormat;
}

void CAudioFilterDeflateBase::ProcessBuffer(AudioBufferDesc buffer) {
    THREAD_MISC::CGuard guard(m_lock);
    if (!IsReady()) {
        return;
    }
    if (buffer.data && buffer.size > 0) {
        // Probing may set the stream parameters and with them the jitter buffer, so it must
        // precede the choice of path below.
        if (NeedsProbe()) {
            ProbePacket(buffer.data.get(), buffer.size);
        }
        if (m_jitterBuffer) {
            StorePacket(buffer);
        } else {
            DecodeNow(buffer);
        }
    } else if (buffer.callback) {
        // A buffer without data has nothing to play, so whoever waits on its callback is told at
        // once.
        buffer.callback->OnPlayed();
    }
}

void CAudioFilterDeflateBase::StorePacket(const AudioBufferDesc& buffer) {
    m_jitterBuffer->Insert({buffer.data, buffer.size, buffer.index, buffer.time}, buffer.time);
    if (buffer.callback) {
        m_callbacks[buffer.index] = buffer.callback;
    }
    // Packets may arrive out of order: index 7 after index 9 leaves the maximum at 9.
    m_maxIndex = std::max(m_maxIndex, buffer.index);
}

void CAudioFilterDeflateBase::DecodeNow(const AudioBufferDesc& buffer) {
    // Equal indices mean no backlog on this path, so `GetBuffered` reports only what lies
    // downstream.
    m_nextIndex = m_maxIndex = buffer.index;
    const AudioHeaderDesc pcm = Decode(buffer.data.get(), buffer.size);
    if (!pcm.IsEmpty()) {
        ++m_decodedCount;
        PushBuffer(
            {pcm.data, pcm.length, buffer.index, buffer.time, GetPacketDuration(), &m_outputFormat, buffer.callback});
    } else if (buffer.callback) {
        // A packet that gives no sound is played at once: a replay whose last packet cannot be decoded still ends.
        buffer.callback->OnPlayed();
    }
}

void CAudioFilterDeflateBase::Pull() {
    THREAD_MISC::CGuard guard(m_lock);
    // Without a destination nothing is taken out, so packets are kept rather than decoded and
    // dropped.
    if (GetDestination()) {
        PullDue();
    }
}

// Produces one packet for every packet duration elapsed since the last one was due; missed ticks are caught up.
void CAudioFilterDeflateBase::PullDue() {
    if (!IsReady() || !m_jitterBuffer) {
        return;
    }
    const std::uint64_t now = GetTickCount64Ms();
    const std::uint32_t duration = GetPacketDuration();
    if (m_nextDue == 0) {
        // Starts the clock one packet in the past. At tick 1000 with 60 ms packets the due time
        // becomes 940, so this pull can produce the packets due at 940 and 1000, and the next is
        // due at 1060.
        m_nextDue = now - duration;
    } else if (!m_playing && now < m_nextDue && MayStartPlaying(now)) {
        // A stream that waited for its prefill plays from the pull that ends the wait, not from the next due time
        // of the waiting clock, which may lie up to a packet later.
        m_nextDue = now;
    }
    // With 60 ms packets, a due time of 1000 and a pull at 1130, three passes run and leave the
    // due time at 1180. The loop relies on a non-zero duration to end. Codec and buffer are
    // checked on each pass because a downstream push could re-enter and stop the decoder.
    while (IsReady() && m_jitterBuffer && now >= m_nextDue) {
        m_nextDue += duration;
        // Draining ignores the prefill; otherwise a message shorter than the prefill would never
        // be heard.
        if (!m_draining && !m_playing) {
            if (!MayStartPlaying(now)) {
                LogToClient(m_controller, kLogNotice, L"Jitter not full: %d < %d", m_maxIndex, m_prefill);
                return;
            }
            m_playing = true;
        }
        if (m_decodedCount == 0) {
            LogToClient(m_controller, kLogInfo, L"Audio decoder has started reading packets from jitter");
        }
        ProduceNext();
    }
}

// The prefill is in, or the first packet has waited the sender's margin: a margin that is not a whole number of
// packets would otherwise hold playing back until the next whole packet has arrived.
bool CAudioFilterDeflateBase::MayStartPlaying(std::uint64_t now) const {
    // Compares the highest index, not the number of packets held. With a 100 ms margin and 60 ms
    // packets the prefill is 2, so playing starts when index 2 arrives or when the first packet
    // has waited 100 ms. The caller must have checked the jitter buffer.
    return m_maxIndex >= m_prefill || m_jitterBuffer->HasFirstPacketWaited(now, m_jitterBuffer->GetMarginMs());
}

void CAudioFilterDeflateBase::ProduceNext() {
    CJitterBuffer::Packet packet;
    if (m_jitterBuffer->Pop(packet)) {
        // Set before pushing, because `PushPcm` takes both the outgoing index and the callback
        // from `m_nextIndex`.
        m_nextIndex = packet.index;
        PushPcm(Decode(packet.data.get(), packet.size), packet.time);
        return;
    }
    // Tells the end of the received data from a gap. With 5 played last and 7 received, a failed
    // `Pop` means 6 is lost; with 7 played last there is nothing to conceal.
    if (m_nextIndex >= m_maxIndex) {
        return;  // nothing newer exists yet
    }
    // A loss before the first decoded packet is skipped without sound.
    AudioHeaderDesc pcm;
    if (m_decodedCount > 0) {
        pcm = Conceal(m_framesPerPacket * m_samplesPerFrame);
    }
    // Moves on even when concealment gave no sound, so one lost packet uses up exactly one turn.
    ++m_nextIndex;
    PushPcm(pcm, 0);
}

void CAudioFilterDeflateBase::PushPcm(const AudioHeaderDesc& pcm, std::uint64_t time) {
    // The count and the callback stay untouched here. The callback can still go out with a later
    // push of the same index, such as the tail drained by `Flush`, or be completed by `Stop`.
    if (pcm.IsEmpty()) {
        return;
    }
    ++m_decodedCount;
    PushBuffer(
        {pcm.data, pcm.length, m_nextIndex, time, GetPacketDuration(), &m_outputFormat, TakeCallback(m_nextIndex)});
}

std::shared_ptr<ISoundBufferPlayCallback> CAudioFilterDeflateBase::TakeCallback(std::uint32_t index) {
    const auto found = m_callbacks.find(index);
    if (found == m_callbacks.end()) {
        return nullptr;
    }
    auto callback = std::move(found->second);
    // Erased as it is handed over, so `Stop` does not complete it a second time.
    m_callbacks.erase(found);
    return callback;
}

void CAudioFilterDeflateBase::Flush() {
    THREAD_MISC::CGuard guard(m_lock);
    if (!IsReady()) {
        return;
    }
    if (m_jitterBuffer) {
        // The count is fixed before the loop, so the loop ends even if `Pull` takes nothing out.
        const int held = m_jitterBuffer->GetPacketCount();
        m_draining = true;
        for (int i = 0; i < held; ++i) {
            // Clearing the due time makes a packet due at once instead of waiting for the playback
            // clock.
            m_nextDue = 0;
            Pull();
        }
        m_draining = false;
    }
    PushPcm(DrainDecoder(), 0);
}

void CAudioFilterDeflateBase::Reset() {
    THREAD_MISC::CGuard guard(m_lock);
    if (IsReady()) {
        if (m_jitterBuffer) {
            m_jitterBuffer->Reset(GetPacketDuration());
        }
        // Treats everything received so far as played, so the discarded packets neither count as
        // backlog nor get concealed as losses.
        m_nextIndex = m_maxIndex;
    }
    CAudioFilterDefaultImpl::Reset();
}

int CAudioFilterDeflateBase::ReservedQuery() {
    return 0;
}

bool CAudioFilterDeflateBase::NeedsData() {
    THREAD_MISC::CGuard guard(m_lock);
    if (!IsReady() || m_framesPerPacket == 0) {
        return false;
    }
    if (m_jitterBuffer) {
        // Signed arithmetic, so a next index above the maximum gives a negative backlog and not a
        // huge one. With 5 received, 3 played and a prefill of 3, 2 < 3 asks for more.
        return static_cast<std::int64_t>(m_maxIndex) - m_nextIndex < m_prefill;
    }
    const auto destination = GetDestination();
    return destination && destination->GetBuffered() < static_cast<int>(kDirectBufferMs / m_framesPerPacket);
}

int CAudioFilterDeflateBase::GetBuffered() {
    THREAD_MISC::CGuard guard(m_lock);
    // An index distance, so lost packets still to be concealed count as well.
    const int held = IsReady() ? static_cast<int>(m_maxIndex - m_nextIndex) : 0;
    return held + CAudioFilterDefaultImpl::GetBuffered();
}

void CAudioFilterDeflateBase::SetHeader(const AudioHeaderDesc& header) {
    THREAD_MISC::CGuard guard(m_lock);
    // Stored first because `InitDecoder` reads the header from here; it stays stored when the
    // codec refuses it.
    m_header = header;
    if (InitDecoder()) {
        LogToClient(m_controller, kLogInfo,
                    L"Create audio decoder %s, sample rate %d, %d samples in frame, %d frames in packet",
                    GetCodecName(), m_sampleRate, m_samplesPerFrame, m_framesPerPacket);
    } else {
        LogToClient(m_controller, kLogError, L"Failed to init audio decoder %s with %d bytes header", GetCodecName(),
                    header.length);
    }
}

AudioHeaderDesc CAudioFilterDeflateBase::GetHeader() {
    THREAD_MISC::CGuard guard(m_lock);
    return m_header;
}

std::uint32_t CAudioFilterDeflateBase::GetPacketDuration() {
    THREAD_MISC::CGuard guard(m_lock);
    // Three frames of 20 ms make 60 ms. Zero means the stream parameters are not known yet.
    return m_framesPerPacket * m_frameMs;
}

int CAudioFilterDeflateBase::GetPrefill() {
    THREAD_MISC::CGuard guard(m_lock);
    const std::uint32_t duration = GetPacketDuration();
    if (duration == 0) {
        LogToClient(m_controller, kLogError, L"assert: Division by zero @ audio deflater");
        return 1;
    }
    return static_cast<int>(CeilDiv(m_prefill, duration));
}

void CAudioFilterDeflateBase::SetJitterMode(bool on) {
    THREAD_MISC::CGuard guard(m_lock);
    m_useJitterBuffer = on;
}

int CAudioFilterDeflateBase::GetPacketCount() {
    THREAD_MISC::CGuard guard(m_lock);
    return m_decodedCount;
}

void CAudioFilterDeflateBase::ProbePacket(const std::uint8_t*, std::uint32_t) {}

void CAudioFilterDeflateBase::SetStreamParams(std::uint32_t sampleRate, std::uint32_t frameMs,
                                              std::uint32_t framesPerPacket) {
    THREAD_MISC::CGuard guard(m_lock);
    m_sampleRate = sampleRate;
    m_frameMs = frameMs;
    m_framesPerPacket = framesPerPacket;
    // At 16000 Hz a 20 ms frame holds 16000 * 20 / 1000 = 320 samples.
    m_samplesPerFrame = sampleRate * frameMs / 1000;
    const std::uint32_t duration = GetPacketDuration();
    if (duration == 0) {
        return;
    }
    m_outputFormat = CAudioFormat(16, 1, sampleRate);
    if (m_useJitterBuffer && m_jitterManager) {
        // Parameters can be set again while a buffer is held, so the old one goes back before the
        // manager is asked for the same sender's buffer.
        ReleaseJitterBuffer();
        m_jitterBuffer = m_jitterManager->GetBuffer(m_senderKey, duration);
        // A negative margin is raised to 0 before the unsigned cast, which would otherwise turn it
        // into a huge prefill. A margin of 0 gives a prefill of 0, and playing starts at once.
        m_prefill = CeilDiv(static_cast<std::uint32_t>(std::max(m_jitterBuffer->GetMarginMs(), 0)), duration);
    }
}

// Only this decoder's lock is taken, so the clone must not be in use by another thread yet.
// Indices, callbacks, links and the jitter buffer are not copied. The jitter mode set here
// replaces the `false` that `CloneAs` passes to the constructor.
void CAudioFilterDeflateBase::CopySetupTo(CAudioFilterDeflateBase& clone) {
    THREAD_MISC::CGuard guard(m_lock);
    clone.m_header = m_header;
    clone.m_outputFormat = m_outputFormat;
    clone.m_samplesPerFrame = m_samplesPerFrame;
    clone.m_frameMs = m_frameMs;
    clone.m_sampleRate = m_sampleRate;
    clone.m_framesPerPacket = m_framesPerPacket;
    clone.m_prefill = m_prefill;
    clone.m_useJitterBuffer = m_useJitterBuffer;
}
