/*
 * Supplies the layer's time from the system's steady and wall clocks, unless SetClock has
 * installed another clock. DeadlineAfter turns a duration into a tick of the installed clock, and
 * WaitUntil takes such a tick, so both must use the same clock.
 */
#include "platform/kernel/Clock.h"

#include <atomic>
#include <chrono>

#include "platform/kernel/Kernel.h"
#include "platform/kernel/Types.h"

namespace plat {
namespace {

class RealClock final : public IClock {
public:
    std::uint64_t TickMs() const override {
        auto since = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
    }

    std::int64_t UnixMs() const override {
        auto since = std::chrono::system_clock::now().time_since_epoch();
        return std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    }

    void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, std::uint64_t deadline) override {
        // Handled apart because UINT64_MAX would become -1 as a signed count of milliseconds, a
        // time long past.
        if (deadline == kNoDeadline) {
            cv.wait(lock);
            return;
        }
        // TickMs counts from the steady clock's epoch, so a tick converts straight back to a time
        // point.
        std::chrono::steady_clock::time_point until{std::chrono::milliseconds(deadline)};
        cv.wait_until(lock, until);
    }
};

RealClock& TheRealClock() {
    static auto* clock = new RealClock;
    return *clock;
}

std::atomic<IClock*> g_clock{nullptr};

}  // namespace

IClock& GetClock() {
    IClock* clock = g_clock.load(std::memory_order_acquire);
    return clock ? *clock : TheRealClock();
}

void SetClock(IClock* clock) {
    // Under the kernel mutex, so that a thread about to wait uses either the old clock or the new one throughout.
    std::lock_guard lock(detail::KernelMutex());
    g_clock.store(clock, std::memory_order_release);
}

std::uint64_t DeadlineAfter(std::uint32_t ms) {
    // The sum has 64 bits, so it passes the 32-bit limit without wrapping: 4294967000 + 1000 gives
    // 4294968000.
    return ms == INFINITE ? kNoDeadline : GetClock().TickMs() + ms;
}

}  // namespace plat
