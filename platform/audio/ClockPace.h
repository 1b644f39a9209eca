#pragma once

#include <cstdint>

#include "platform/kernel/Types.h"

namespace plat {

// Frames of a stream that runs at a fixed rate on the layer's clock, so that a device without hardware plays and
// records in time, and in virtual time under tests. Not locked: its stream guards it.
class ClockPace {
public:
    explicit ClockPace(DWORD rate);

    // Playback: `frames` more wait behind those not played yet; when all have been played, the new ones start now.
    void Queue(std::uint64_t frames);
    // Capture: recording starts now, from frame 0, without an end.
    void Start();
    // Frames played or recorded by now, never more than were queued for playback.
    std::uint64_t Frames() const;
    // Milliseconds until frame `frame` is reached: 0 once it has been, INFINITE when playback never reaches it.
    DWORD MsUntil(std::uint64_t frame) const;
    // Back to frame 0 with nothing queued.
    void Drop();

private:
    std::uint64_t FramesAt(std::uint64_t tick) const;

    DWORD m_rate;
    std::uint64_t m_limit = 0;
    std::uint64_t m_startTick = 0;
    std::uint64_t m_startFrame = 0;
};

}  // namespace plat
