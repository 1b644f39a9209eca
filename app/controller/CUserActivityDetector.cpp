/*
 * Turns mouse movement into an active or idle state. AddMovement sums movement energy in short
 * buckets over a sliding window, and enough of it makes Start renew the time of last activity.
 * Check compares that time with the time-out and calls a handler when the state changes. Idleness
 * is noticed only when Check is called, and its `now` must come from the same millisecond clock as
 * GetTickCount64Ms.
 */
#include "app/controller/CUserActivityDetector.h"

#include <algorithm>
#include <utility>

#include "foundation/Clocks.h"

namespace controller {

namespace {

constexpr std::uint64_t kNeverIdleSeconds = 777600000;
// Movements this close together share one bucket.
constexpr std::uint64_t kBucketMs = 50;
constexpr std::uint64_t kWindowMs = 1000;
// The energy (squared pixels) within the window that counts as activity.
constexpr std::uint64_t kActivityEnergy = 1000;
constexpr std::size_t kInitialBuckets = 128;

}  // namespace

CUserActivityDetector::CUserActivityDetector(std::function<void()> onIdle, std::function<void()> onActive,
                                             std::uint32_t timeoutSeconds)
    : m_lastActivity(GetTickCount64Ms()), m_onIdle(std::move(onIdle)), m_onActive(std::move(onActive)) {
    m_buckets.reserve(kInitialBuckets);
    SetTimeout(timeoutSeconds);
}

void CUserActivityDetector::SetTimeout(std::uint32_t seconds) {
    // Widened to 64 bits before the multiplication, as large second counts would overflow 32 bits
    // in milliseconds. The new time-out takes effect at the next Check.
    m_timeout = (seconds == 0 ? kNeverIdleSeconds : std::uint64_t{seconds}) * 1000;
}

void CUserActivityDetector::Check(std::uint64_t now) {
    const bool active = now <= m_lastActivity + m_timeout;
    if (active == m_active) {
        return;
    }
    // Stored before the handler runs, so a handler that asks IsActive sees the new state.
    m_active = active;
    const auto& handler = active ? m_onActive : m_onIdle;
    if (handler) {
        handler();
    }
}

void CUserActivityDetector::Start(std::uint64_t now) {
    m_lastActivity = now;
    m_buckets.clear();
    Check(now);
}

void CUserActivityDetector::Reset(std::uint64_t now) {
    // Puts the last activity just past the time-out: with now 100000 and a time-out of 60000 it
    // becomes 39999, and 99999 is below now, hence idle. If the time-out exceeds now, the unsigned
    // subtraction wraps and the addition in Check wraps back.
    m_lastActivity = now - m_timeout - 1;
    m_buckets.clear();
    Check(now);
}

void CUserActivityDetector::AddMovement(std::int32_t dx, std::int32_t dy) {
    // OnMousePosition passes old minus new, so subtracting yields the new position: from 100 to
    // 130, dx is -30 and m_lastX becomes 130.
    m_lastX -= dx;
    m_lastY -= dy;
    // In 64 bits: the squares of a long jump, and their sums within a second, overflow 32 bits.
    const auto energy = static_cast<std::uint64_t>(std::int64_t{dx} * dx + std::int64_t{dy} * dy);
    const std::uint64_t now = GetTickCount64Ms();
    if (!m_buckets.empty() && now - m_buckets.back().start < kBucketMs) {
        // The sum is not tested here; this energy counts when a later movement opens a new bucket.
        m_buckets.back().energy += energy;
        return;
    }
    m_buckets.push_back({now, energy});
    const auto first = std::find_if(m_buckets.begin(), m_buckets.end(),
                                    [now](const Bucket& bucket) { return bucket.start + kWindowMs > now; });
    m_buckets.erase(m_buckets.begin(), first);
    std::uint64_t sum = 0;
    for (const Bucket& bucket : m_buckets) {
        sum += bucket.energy;
    }
    // A jump of 20 by 25 pixels gives 400 + 625 = 1025 and is enough alone. Start then clears the
    // buckets, so the next renewal needs fresh movement.
    if (sum > kActivityEnergy) {
        Start(now);
    }
}

void CUserActivityDetector::OnMousePosition(std::int32_t x, std::int32_t y) {
    AddMovement(m_lastX - x, m_lastY - y);
}

}  // namespace controller
