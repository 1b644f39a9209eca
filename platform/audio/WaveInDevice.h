#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/IAudioBackend.h"
#include "platform/kernel/CountedThread.h"

namespace plat {

// One open capture device of the wave layer: the headers added to it, in order, and a thread that fills them from
// the stream while recording runs and hands each back (WHDR_DONE, then the event) once it is full.
class WaveInDevice {
public:
    WaveInDevice(std::unique_ptr<ICaptureStream> stream, const WAVEFORMATEX& format, HANDLE event);
    ~WaveInDevice();
    WaveInDevice(const WaveInDevice&) = delete;
    WaveInDevice& operator=(const WaveInDevice&) = delete;

    MMRESULT Add(WAVEHDR* header);
    void Start();
    // Recording stops; the header being filled comes back with what it holds, the empty ones stay.
    void Stop();
    // Recording stops and every header comes back.
    void Reset();
    bool HasHeaders();

private:
    void Run();
    void StopRecording();
    void Fill();
    void HandBackFull();
    void HandBack(const std::vector<std::size_t>& positions);
    DWORD FramesMissing() const;

    std::mutex m_mutex;
    std::unique_ptr<ICaptureStream> m_stream;
    WORD m_blockAlign;
    HANDLE m_event;
    std::deque<WAVEHDR*> m_queue;
    bool m_recording = false;
    bool m_failed = false;
    bool m_closing = false;
    detail::CountedThread m_thread;
};

}  // namespace plat
