/*
 * Streams without hardware, paced by ClockPace. Playback queues bytes and, whenever it is written
 * to, queried, settled or dropped, passes those whose time has come to Played; capture has Record
 * fill as many frames as the clock says are due. A mutex guards each stream's state and is not
 * held while Wait sleeps.
 */
#include "platform/audio/ClockedStreams.h"

#include <algorithm>
#include <vector>

#include "platform/kernel/Sync.h"

namespace plat {

ClockedPlaybackStream::ClockedPlaybackStream(const WAVEFORMATEX& format)
    : m_pace(format.nSamplesPerSec), m_blockAlign(format.nBlockAlign), m_wake(CreateEvent(false, false)) {}

ClockedPlaybackStream::~ClockedPlaybackStream() {
    CloseHandle(m_wake);
}

long ClockedPlaybackStream::Write(const BYTE* data, DWORD frames) {
    std::lock_guard lock(m_mutex);
    SettleLocked();
    m_unplayed.insert(m_unplayed.end(), data, data + static_cast<std::size_t>(frames) * m_blockAlign);
    m_pace.Queue(frames);
    return static_cast<long>(frames);
}

std::uint64_t ClockedPlaybackStream::Position() {
    std::lock_guard lock(m_mutex);
    SettleLocked();
    return m_settled;
}

void ClockedPlaybackStream::Wait(bool wantRoom, std::uint64_t frame) {
    // Write accepts everything at once, so there is always room and nothing to wait for.
    if (wantRoom) {
        return;
    }
    DWORD ms = INFINITE;
    if (frame != kNoFrame) {
        std::lock_guard lock(m_mutex);
        ms = m_pace.MsUntil(frame);
    }
    WaitForSingleObject(m_wake, ms);
}

void ClockedPlaybackStream::Wake() {
    SetEvent(m_wake);
}

void ClockedPlaybackStream::Drop() {
    std::lock_guard lock(m_mutex);
    // Hands over what was played up to this moment before the rest is discarded.
    SettleLocked();
    m_unplayed.clear();
    m_pace.Drop();
    m_settled = 0;
    Dropped();
}

void ClockedPlaybackStream::Settle() {
    std::lock_guard lock(m_mutex);
    SettleLocked();
}

// Needs m_mutex held, and calls Played under it. The front of m_unplayed is always frame
// m_settled: going from 100 to 150 frames of 4 bytes removes 200 bytes. The pace never passes the
// queued frames, so the range stays inside the buffer.
void ClockedPlaybackStream::SettleLocked() {
    const std::uint64_t played = m_pace.Frames();
    if (played <= m_settled) {
        return;
    }
    const auto size = static_cast<std::size_t>(played - m_settled) * m_blockAlign;
    const std::vector<BYTE> bytes(m_unplayed.begin(), m_unplayed.begin() + static_cast<std::ptrdiff_t>(size));
    m_unplayed.erase(m_unplayed.begin(), m_unplayed.begin() + static_cast<std::ptrdiff_t>(size));
    m_settled = played;
    Played(bytes.data(), bytes.size());
}

ClockedCaptureStream::ClockedCaptureStream(const WAVEFORMATEX& format)
    : m_pace(format.nSamplesPerSec), m_blockAlign(format.nBlockAlign), m_wake(CreateEvent(false, false)) {}

ClockedCaptureStream::~ClockedCaptureStream() {
    CloseHandle(m_wake);
}

void ClockedCaptureStream::Start() {
    std::lock_guard lock(m_mutex);
    // A repeated Start keeps the running recording and its read position.
    if (!m_running) {
        m_pace.Start();
        m_read = 0;
        m_running = true;
    }
}

void ClockedCaptureStream::Stop() {
    std::lock_guard lock(m_mutex);
    m_running = false;
}

long ClockedCaptureStream::Read(BYTE* data, DWORD frames) {
    std::lock_guard lock(m_mutex);
    if (!m_running) {
        return 0;
    }
    // Limited to frames recorded but not yet read, so the result may be short or 0.
    const auto count = static_cast<DWORD>(std::min<std::uint64_t>(frames, m_pace.Frames() - m_read));
    Record(data, static_cast<std::size_t>(count) * m_blockAlign);
    m_read += count;
    return static_cast<long>(count);
}

void ClockedCaptureStream::Wait(DWORD frames) {
    DWORD ms = INFINITE;
    {
        std::lock_guard lock(m_mutex);
        if (m_running && frames != 0) {
            // Counts from the read position: with 160 frames read and 80 wanted, it waits for
            // frame 240. A stopped stream, or a request for 0 frames, sleeps until Wake.
            ms = m_pace.MsUntil(m_read + frames);
        }
    }
    WaitForSingleObject(m_wake, ms);
}

void ClockedCaptureStream::Wake() {
    SetEvent(m_wake);
}

}  // namespace plat
