#pragma once

#include <deque>
#include <mutex>

#include "platform/audio/ClockPace.h"
#include "platform/audio/IAudioBackend.h"

namespace plat {

// Playback without hardware: takes every frame at once and plays it at the format's rate on the layer's clock.
// Derived devices receive the bytes as they are played; their destructors call Settle first.
class ClockedPlaybackStream : public IPlaybackStream {
public:
    explicit ClockedPlaybackStream(const WAVEFORMATEX& format);
    ~ClockedPlaybackStream() override;
    ClockedPlaybackStream(const ClockedPlaybackStream&) = delete;
    ClockedPlaybackStream& operator=(const ClockedPlaybackStream&) = delete;

    long Write(const BYTE* data, DWORD frames) override;
    std::uint64_t Position() override;
    void Wait(bool wantRoom, std::uint64_t frame) override;
    void Wake() override;
    void Drop() override;

protected:
    // Called with the stream's lock held, with the bytes played since the last call, in order.
    virtual void Played(const BYTE* data, std::size_t size) = 0;
    // Called with the lock held when Drop has forgotten what was not played.
    virtual void Dropped() {}
    // Hands over what has been played by now.
    void Settle();

private:
    void SettleLocked();

    std::mutex m_mutex;
    ClockPace m_pace;
    WORD m_blockAlign;
    std::deque<BYTE> m_unplayed;
    std::uint64_t m_settled = 0;  // frames handed over
    HANDLE m_wake;
};

// Capture without hardware: records at the format's rate on the layer's clock; derived devices say what it records.
class ClockedCaptureStream : public ICaptureStream {
public:
    explicit ClockedCaptureStream(const WAVEFORMATEX& format);
    ~ClockedCaptureStream() override;
    ClockedCaptureStream(const ClockedCaptureStream&) = delete;
    ClockedCaptureStream& operator=(const ClockedCaptureStream&) = delete;

    void Start() override;
    void Stop() override;
    long Read(BYTE* data, DWORD frames) override;
    void Wait(DWORD frames) override;
    void Wake() override;

protected:
    // Fills `size` bytes (whole frames) with the next audio recorded; called with the stream's lock held.
    virtual void Record(BYTE* data, std::size_t size) = 0;

private:
    std::mutex m_mutex;
    ClockPace m_pace;
    WORD m_blockAlign;
    bool m_running = false;
    std::uint64_t m_read = 0;
    HANDLE m_wake;
};

}  // namespace plat
