/*
 * Fills queued capture headers from a stream on a thread of the device's own. Callers add headers
 * and switch recording on or off under the mutex, then wake the stream so that the thread looks at
 * the new state. The thread fills and hands back under the same mutex and lets go of it only while
 * waiting. Once a read fails, the device stays failed and accepts no more headers.
 */
#include "platform/audio/WaveInDevice.h"

#include <algorithm>

#include "platform/kernel/Sync.h"

namespace plat {
namespace {

// Only whole blocks are recorded, so a header is full once less than one block of room is left: 10
// bytes with a block of 4 are full at 8. An empty buffer is full from the start. The unsigned
// subtraction relies on dwBytesRecorded never passing dwBufferLength.
bool IsFull(const WAVEHDR& header, WORD blockAlign) {
    return header.dwBufferLength - header.dwBytesRecorded < std::max<WORD>(blockAlign, 1);
}

}  // namespace

// The thread member is declared last, so Run starts only after the mutex, stream and flags it uses
// exist.
WaveInDevice::WaveInDevice(std::unique_ptr<ICaptureStream> stream, const WAVEFORMATEX& format, HANDLE event)
    : m_stream(std::move(stream)), m_blockAlign(format.nBlockAlign), m_event(event), m_thread([this] { Run(); }) {}

WaveInDevice::~WaveInDevice() {
    {
        // The flag is set before the wake so that the thread finds it on its next pass. The join
        // happens outside the lock because Run must take the mutex again to leave its loop.
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_stream->Wake();
    m_thread.Join();
}

MMRESULT WaveInDevice::Add(WAVEHDR* header) {
    if ((header->dwFlags & WHDR_PREPARED) == 0) {
        return WAVERR_UNPREPARED;
    }
    if ((header->dwFlags & WHDR_INQUEUE) != 0) {
        return WAVERR_STILLPLAYING;
    }
    if (const MMRESULT accepted = m_stream->AcceptAdd(); accepted != MMSYSERR_NOERROR) {
        return accepted;
    }
    {
        std::lock_guard lock(m_mutex);
        if (m_failed) {
            return MMSYSERR_ERROR;
        }
        // A reused header still carries the count of its last round, and Fill would go on writing
        // from there.
        header->dwBytesRecorded = 0;
        header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
        m_queue.push_back(header);
    }
    m_stream->Wake();
    return MMSYSERR_NOERROR;
}

void WaveInDevice::Start() {
    {
        std::lock_guard lock(m_mutex);
        m_recording = true;
        m_stream->Start();
    }
    m_stream->Wake();
}

void WaveInDevice::Stop() {
    {
        std::lock_guard lock(m_mutex);
        StopRecording();
        if (!m_queue.empty() && m_queue.front()->dwBytesRecorded != 0) {
            HandBack({0});
        }
    }
    m_stream->Wake();
}

void WaveInDevice::Reset() {
    {
        std::lock_guard lock(m_mutex);
        StopRecording();
        HandBack(InQueueOrder(m_queue.size()));
    }
    m_stream->Wake();
}

// What was recorded up to now goes into the headers before the stream drops the rest.
void WaveInDevice::StopRecording() {
    if (m_recording && !m_failed) {
        Fill();
    }
    m_recording = false;
    m_stream->Stop();
}

bool WaveInDevice::HasHeaders() {
    std::lock_guard lock(m_mutex);
    return !m_queue.empty();
}

void WaveInDevice::Run() {
    std::unique_lock lock(m_mutex);
    while (!m_closing) {
        if (m_recording && !m_failed) {
            Fill();
            HandBackFull();
        }
        // Worked out before unlocking, because the queue may change as soon as the mutex is free.
        const DWORD missing = m_recording && !m_failed ? FramesMissing() : 0;
        lock.unlock();
        m_stream->Wait(missing);
        lock.lock();
    }
}

void WaveInDevice::Fill() {
    for (WAVEHDR* header : m_queue) {
        while (!IsFull(*header, m_blockAlign)) {
            const DWORD frames = (header->dwBufferLength - header->dwBytesRecorded) / m_blockAlign;
            const long read = m_stream->Read(header->lpData + header->dwBytesRecorded, frames);
            if (read < 0) {
                // The device is gone: every header comes back with what it holds and later ones are refused.
                m_failed = true;
                // Handing back empties the queue this loop is walking, so the function must return
                // at once.
                HandBack(InQueueOrder(m_queue.size()));
                return;
            }
            // Nothing more is captured yet; the header keeps its part and the next pass goes on
            // after it.
            if (read == 0) {
                return;
            }
            header->dwBytesRecorded += static_cast<DWORD>(read) * m_blockAlign;
        }
    }
}

void WaveInDevice::HandBackFull() {
    std::size_t full = 0;
    // Only the unbroken run of full headers at the front counts; the stream then decides the order
    // in which that run comes back.
    while (full < m_queue.size() && IsFull(*m_queue[full], m_blockAlign)) {
        ++full;
    }
    if (full != 0) {
        HandBack(m_stream->HandBackOrder(full));
    }
}

void WaveInDevice::HandBack(const std::vector<std::size_t>& positions) {
    if (positions.empty()) {
        return;
    }
    // Positions refer to the queue as it was on entry, so entries are nulled first and erased
    // together afterwards; erasing inside the loop would shift the later ones. The event is set
    // once for the whole batch, after the flags, so a waiter has to check each of its headers.
    for (const std::size_t at : positions) {
        WAVEHDR* header = m_queue[at];
        header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
        m_queue[at] = nullptr;
    }
    std::erase(m_queue, nullptr);
    if (m_event != nullptr) {
        SetEvent(m_event);
    }
}

// Frames the first header that is not full still needs; 0 when none waits to be filled.
DWORD WaveInDevice::FramesMissing() const {
    for (const WAVEHDR* header : m_queue) {
        if (!IsFull(*header, m_blockAlign)) {
            return (header->dwBufferLength - header->dwBytesRecorded) / m_blockAlign;
        }
    }
    return 0;
}

}  // namespace plat
