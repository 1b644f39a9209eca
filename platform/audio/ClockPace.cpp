/*
 * Derives a frame count from elapsed clock time: a start tick and start frame anchor the line, and
 * m_limit caps it.
 */
#include "platform/audio/ClockPace.h"

#include <algorithm>

#include "platform/kernel/Clock.h"

namespace plat {

ClockPace::ClockPace(DWORD rate) : m_rate(rate), m_startTick(GetClock().TickMs()) {}

void ClockPace::Queue(std::uint64_t frames) {
    const std::uint64_t now = GetClock().TickMs();
    // Playback had run dry, so the anchor moves to now; otherwise the idle time would count as
    // played frames.
    if (FramesAt(now) >= m_limit) {
        m_startTick = now;
        m_startFrame = m_limit;
    }
    m_limit += frames;
}

void ClockPace::Start() {
    m_startTick = GetClock().TickMs();
    m_startFrame = 0;
    m_limit = UINT64_MAX;
}

std::uint64_t ClockPace::Frames() const {
    return FramesAt(GetClock().TickMs());
}

std::uint64_t ClockPace::FramesAt(std::uint64_t tick) const {
    const std::uint64_t elapsed = (tick - m_startTick) * m_rate / 1000;
    return std::min(m_limit, m_startFrame + elapsed);
}

DWORD ClockPace::MsUntil(std::uint64_t frame) const {
    if (frame > m_limit || m_rate == 0) {
        return INFINITE;
    }
    const std::uint64_t now = GetClock().TickMs();
    if (FramesAt(now) >= frame) {
        return 0;
    }
    // The first whole millisecond at which the elapsed frames reach the target.
    const std::uint64_t needed = frame - m_startFrame;
    // Rounded up: at 8000 Hz, frame 81 from a start at 0 needs 11 ms, as 10 ms reach only frame
    // 80.
    const std::uint64_t reachedAt = m_startTick + (needed * 1000 + m_rate - 1) / m_rate;
    // Capped below INFINITE so that a long finite wait does not become an endless one.
    return static_cast<DWORD>(std::min<std::uint64_t>(reachedAt - now, INFINITE - 1));
}

void ClockPace::Drop() {
    m_limit = 0;
    m_startFrame = 0;
    m_startTick = GetClock().TickMs();
}

}  // namespace plat
