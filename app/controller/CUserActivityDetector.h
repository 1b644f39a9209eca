#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace controller {

// Decides whether the user is at the computer: active while the mouse moved noticeably within the last second,
// idle once no such movement came for the time-out. Each change of state calls its handler once. Runs on the UI
// thread.
class CUserActivityDetector {
public:
    CUserActivityDetector(std::function<void()> onIdle, std::function<void()> onActive, std::uint32_t timeoutSeconds);

    // 0 stands for 9000 days: practically never idle.
    void SetTimeout(std::uint32_t seconds);
    std::uint64_t GetTimeout() const { return m_timeout; }
    bool IsActive() const { return m_active; }
    void Check(std::uint64_t now);
    // Counts activity at `now` (the workstation was unlocked).
    void Start(std::uint64_t now);
    // Forces the idle state (the workstation was locked).
    void Reset(std::uint64_t now);
    void AddMovement(std::int32_t dx, std::int32_t dy);
    void OnMousePosition(std::int32_t x, std::int32_t y);

private:
    struct Bucket {
        std::uint64_t start;
        std::uint64_t energy;  // the sum of squared pixel distances
    };

    bool m_active = true;
    std::uint64_t m_timeout = 0;
    std::uint64_t m_lastActivity;
    std::vector<Bucket> m_buckets;
    std::int32_t m_lastX = 0;
    std::int32_t m_lastY = 0;
    std::function<void()> m_onIdle;
    std::function<void()> m_onActive;
};

}  // namespace controller
