#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace plat {

// The time source of the whole layer. Every wait, sleep and timer reads its deadline from the installed clock,
// so a test that installs a virtual clock runs long periods in no real time.
class IClock {
public:
    virtual ~IClock() = default;
    // Milliseconds since an arbitrary start, never going back.
    virtual std::uint64_t TickMs() const = 0;
    // Wall time: milliseconds since 1970-01-01 UTC.
    virtual std::int64_t UnixMs() const = 0;
    // Blocks on `cv` until it is notified or the tick reaches `deadline` (UINT64_MAX: no deadline). `lock` holds
    // the layer's kernel mutex; spurious returns are allowed, callers re-check their condition. Only the kernel's
    // Block calls it, having listed the wait where a clock that moves on command finds its deadline.
    virtual void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, std::uint64_t deadline) = 0;
};

IClock& GetClock();
// Installs `clock` for the whole process; null restores the real clock. Install before any thread of the layer
// waits, and remove only after they have ended.
void SetClock(IClock* clock);

constexpr std::uint64_t kNoDeadline = UINT64_MAX;

// The tick at which a wait of `ms` milliseconds started now ends (INFINITE gives no deadline).
std::uint64_t DeadlineAfter(std::uint32_t ms);

}  // namespace plat
