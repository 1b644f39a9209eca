#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/IAudioBackend.h"
#include "platform/kernel/CountedThread.h"

namespace plat {

// One open playback device of the wave layer: the headers written to it, in order, and a thread that feeds their
// frames to the stream and hands each back (WHDR_DONE, then the event) once the stream has played it.
class WaveOutDevice {
public:
    // `event` is set whenever headers are handed back; null for none.
    WaveOutDevice(std::unique_ptr<IPlaybackStream> stream, const WAVEFORMATEX& format, HANDLE event);
    // Ends the thread and closes the stream; the caller has taken its headers back first.
    ~WaveOutDevice();
    WaveOutDevice(const WaveOutDevice&) = delete;
    WaveOutDevice& operator=(const WaveOutDevice&) = delete;

    MMRESULT Write(WAVEHDR* header);
    // Drops what is not played and hands every header back; the position starts again at 0.
    void Reset();
    void GetPosition(MMTIME& time);
    bool HasHeaders();

private:
    struct Queued {
        WAVEHDR* header;
        DWORD sent = 0;         // bytes the stream has taken
        bool complete = false;  // every whole frame taken
        std::uint64_t end = 0;  // the frame after its last, once complete
    };

    void Run();
    void Feed();
    // Returns the position it found.
    std::uint64_t HandBackPlayed();
    void HandBack(const std::vector<std::size_t>& positions);
    void HandBackAll();
    std::uint64_t NextEnd(std::uint64_t position) const;
    bool Unsent() const;

    std::mutex m_mutex;
    std::unique_ptr<IPlaybackStream> m_stream;
    WORD m_blockAlign;
    HANDLE m_event;
    std::deque<Queued> m_queue;
    std::uint64_t m_fed = 0;  // frames the stream has taken since the opening or the last Reset
    bool m_failed = false;
    bool m_closing = false;
    detail::CountedThread m_thread;
};

}  // namespace plat
