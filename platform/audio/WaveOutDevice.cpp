/*
 * Feeds queued playback headers to a stream on a thread of the device's own and returns each when
 * the play position has passed its end. Frames are counted as the stream takes them, and a
 * header's end is the count at its last frame, so ends and the stream's position share one scale.
 * Callers change the queue under the mutex and then wake the stream; the thread holds the mutex
 * except while it waits.
 */
#include "platform/audio/WaveOutDevice.h"

#include <algorithm>

#include "platform/kernel/Sync.h"

namespace plat {

// The thread member comes last in the class, so everything Run touches is built before it starts.
WaveOutDevice::WaveOutDevice(std::unique_ptr<IPlaybackStream> stream, const WAVEFORMATEX& format, HANDLE event)
    : m_stream(std::move(stream)), m_blockAlign(format.nBlockAlign), m_event(event), m_thread([this] { Run(); }) {}

WaveOutDevice::~WaveOutDevice() {
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    // Wakes the thread from its wait to see the closing flag; the mutex is already free, as Run
    // needs it to finish.
    m_stream->Wake();
    m_thread.Join();
}

MMRESULT WaveOutDevice::Write(WAVEHDR* header) {
    if ((header->dwFlags & WHDR_PREPARED) == 0) {
        return WAVERR_UNPREPARED;
    }
    if ((header->dwFlags & WHDR_INQUEUE) != 0) {
        return WAVERR_STILLPLAYING;
    }
    {
        std::lock_guard lock(m_mutex);
        if (m_failed) {
            return MMSYSERR_ERROR;
        }
        // Asked before the flags change, so a refused header stays as the caller left it and can
        // be written again.
        if (const MMRESULT refused = m_stream->AcceptWrite(); refused != MMSYSERR_NOERROR) {
            return refused;
        }
        header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
        m_queue.push_back({header});
    }
    m_stream->Wake();
    return MMSYSERR_NOERROR;
}

void WaveOutDevice::Reset() {
    {
        std::lock_guard lock(m_mutex);
        m_stream->Drop();
        // Ends are compared with the stream's position, which restarts at 0 after the drop, so the
        // count must restart with it.
        m_fed = 0;
        HandBackAll();
    }
    m_stream->Wake();
}

void WaveOutDevice::GetPosition(MMTIME& time) {
    std::lock_guard lock(m_mutex);
    const auto frames = static_cast<DWORD>(m_stream->Position());
    if (time.wType == TIME_BYTES) {
        // The result is 32 bits wide and wraps: at 48000 Hz with 4-byte blocks, after about 6.2
        // hours.
        time.u.cb = frames * m_blockAlign;
    } else {
        // Any other requested unit is answered in samples, so the caller must read wType back.
        time.wType = TIME_SAMPLES;
        time.u.sample = frames;
    }
}

bool WaveOutDevice::HasHeaders() {
    std::lock_guard lock(m_mutex);
    return !m_queue.empty();
}

void WaveOutDevice::Run() {
    std::unique_lock lock(m_mutex);
    while (!m_closing) {
        std::uint64_t frame = IPlaybackStream::kNoFrame;
        if (!m_failed) {
            Feed();
            // Feeding comes first because it marks headers complete, and only those can be handed
            // back or give a frame to wait for.
            frame = NextEnd(HandBackPlayed());
        }
        const bool wantRoom = !m_failed && Unsent();
        lock.unlock();
        m_stream->Wait(wantRoom, frame);
        lock.lock();
    }
}

// Gives the stream every whole frame it takes, header after header.
void WaveOutDevice::Feed() {
    for (Queued& queued : m_queue) {
        while (!queued.complete) {
            const DWORD frames = (queued.header->dwBufferLength - queued.sent) / std::max<WORD>(m_blockAlign, 1);
            // Bytes short of a whole frame are not sent: 1002 bytes with a block of 4 make 250
            // frames, and 2 bytes stay behind. A header with no whole frame ends where the one
            // before it does.
            if (frames == 0) {
                queued.complete = true;
                queued.end = m_fed;
                break;
            }
            const long taken = m_stream->Write(queued.header->lpData + queued.sent, frames);
            if (taken < 0) {
                // The device is gone: every header comes back and later writes fail.
                m_failed = true;
                HandBackAll();
                return;
            }
            if (taken == 0) {
                // The stream has no room now; sent keeps the place for the next pass.
                return;
            }
            queued.sent += static_cast<DWORD>(taken) * m_blockAlign;
            m_fed += static_cast<std::uint64_t>(taken);
        }
    }
}

std::uint64_t WaveOutDevice::HandBackPlayed() {
    const std::uint64_t position = m_stream->Position();
    std::size_t played = 0;
    // Headers of 100 and 50 frames end at 100 and 150. At position 120 only the first goes back,
    // and NextEnd then gives 150 as the frame to wait for.
    while (played < m_queue.size() && m_queue[played].complete && m_queue[played].end <= position) {
        ++played;
    }
    if (played != 0) {
        HandBack(m_stream->HandBackOrder(played));
    }
    return position;
}

void WaveOutDevice::HandBack(const std::vector<std::size_t>& positions) {
    if (positions.empty()) {
        return;
    }
    // Entries are marked with null and erased after the loop, since the positions hold only while
    // the queue keeps its shape.
    for (const std::size_t at : positions) {
        WAVEHDR* header = m_queue[at].header;
        header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
        m_queue[at].header = nullptr;
    }
    std::erase_if(m_queue, [](const Queued& queued) { return queued.header == nullptr; });
    if (m_event != nullptr) {
        SetEvent(m_event);
    }
}

void WaveOutDevice::HandBackAll() {
    HandBack(InQueueOrder(m_queue.size()));
}

// The end of the first header still playing; none when every fed header has been played.
std::uint64_t WaveOutDevice::NextEnd(std::uint64_t position) const {
    for (const Queued& queued : m_queue) {
        // An incomplete header has no end yet, and those behind it have not been fed.
        if (!queued.complete) {
            break;
        }
        if (queued.end > position) {
            return queued.end;
        }
    }
    return IPlaybackStream::kNoFrame;
}

bool WaveOutDevice::Unsent() const {
    return std::any_of(m_queue.begin(), m_queue.end(), [](const Queued& queued) { return !queued.complete; });
}

}  // namespace plat
